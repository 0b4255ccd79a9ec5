// The node factor f of M2 over a revolution of the lunar node, from the helixor core
// library: the node longitude from 0 to 360 degrees in steps of STEP degrees, every other
// element at the epoch 2000.0.
//
//   m2_node_sweep [STEP]
#include <helixor/core/constituents/standard_constituents.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv) {
  const double step = argc > 1 ? std::atof(argv[1]) : 10.0;
  if (argc > 2 || !(step > 0 && step <= 360)) {
    std::fprintf(stderr, "usage: %s [STEP]   (degrees, more than 0, at most 360)\n", argv[0]);
    return 64;
  }
  try {
    const tide::StandardNodeSweep sweep(tide::standardNumberOf("M2"));
    std::printf("%8s  %6s  %7s\n", "node", "f", "u");
    const int steps = static_cast<int>(360 / step);
    for (int k = 0; k <= steps; ++k) {
      const double node = k * step;
      const tide::StandardFactor m2 = sweep.at(node);
      std::printf("%8.3f  %6.4f  %7.3f\n", node, m2.f, m2.u);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
