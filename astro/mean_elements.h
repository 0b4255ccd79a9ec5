// Mean orbital elements of Moon and Sun as cubic polynomials in ephemeris time, counted in
// days from 1900 January 0.5 (Julian day 2415020). Fills the mean-element fields of an
// ElementsRecord for a start and a middle instant; shows nothing.
#pragma once

#include "astro/elements.h"

// Row k: a[k][0] + a[k][1] T + a[k][2] T^2 + a[k][3] T^3, in degrees, T in days.
// Rows: s, h, p, p1, N, w, i.
struct ElementPolynomials {
  double a[7][4];
};

ElementPolynomials loadElementPolynomials();

// Ephemeris time less universal time, in days, for c Julian centuries from JD 2415020.
double ephemerisCorrection(double c);

// Days of ephemeris time from JD 2415020 for the Julian day jd.
double timeArgument(double jd);

// Fills s, h, p, p1, pRate for startJd and N, w, i for middleJd; no other field changes.
void computeMeanElements(ElementsRecord& e, const ElementPolynomials& poly, double startJd,
                         double middleJd);
