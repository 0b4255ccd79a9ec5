// The plot of one constituent's node vector f (cos u, sin u) on the 640 x 480 graphics
// screen: the unit bar, the header line and one pixel per node longitude from 0 to 360
// degrees at the chosen interval, every other element held at the epoch.
#pragma once

#include <cstdint>

#include "helixor/core/astro/elements.h"
#include "helixor/core/nodal/nodeprcs.h"
#include "lib/console.h"

namespace orbitron {

// A node factor of 1 is pixelScale pixels long; the bar runs from (x0, y0) to
// (x0 + pixelScale, y0), centred on column 240.
struct PlotGeometry {
  int16_t pixelScale = 0;
  int16_t x0 = 0;
  int16_t y0 = 280;
};

// From the scale factor; a pixel scale outside the 16-bit range is the overflow error.
PlotGeometry plotGeometry(double scaleFactor);

// The pixel nearest to the point f (cos u, sin u) of the plot, in single precision; false
// when it falls outside the screen.
bool nodeVectorPixel(const PlotGeometry& g, double f, double u, int& x, int& y);

// Switches to graphics mode and draws constituent k (0 to 37). Leaves e.N at the last
// plotted longitude and the table computed for it. Returns the number of longitudes
// plotted, those that fell outside the screen included.
int64_t plotNodeVector(lib::Console& con, tide::ElementsRecord& e,
                       tide::StandardConstituentTable& table, const PlotGeometry& g,
                       double interval, int16_t k);

}  // namespace orbitron
