// Latitude functions of the catalogue's harmonics: the fully normalised associated Legendre
// functions of sin(latitude) that the amplitudes multiply, with the factor (-1)^m that goes
// with counting tau from the lower transit of the mean Moon, and their maxima.
#pragma once

// sqrt((2n+1)/(4 pi) (n-m)!/(n+m)!) (-1)^m P_n^m(sin latitude), P_n^m without a phase factor.
double normalisedLatitudeFunction(int n, int m, double latitudeDegrees);

// +1 or -1: the sign that turns the function into its classical orientation, positive just
// north of the equator (1 - 3 sin^2, sin 2phi, cos^2 phi, cos^3 phi, ... up to a scale).
int classicalOrientation(int n, int m);

// The largest absolute value of the function over all latitudes.
double latitudeFunctionMaximum(int n, int m);
