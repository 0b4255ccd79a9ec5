// The analysis's interpolated arguments at one instant: each column's V0 + u and f from the
// cubic through four nodes, in one loop across the columns that vectorises.
#pragma once

#include <cstddef>

namespace tide::detail {

// For the w columns j: phase[j] = speed[j] days + sum_i c[i] rest[i w + j] (degrees) and
// f[j] = sum_i c[i] nodeF[i w + j], i = 0..3, the sums taken in that order. `c` holds the
// four nodes' weights (the Catmull-Rom cubic's, which the caller computes), `rest` and
// `nodeF` the four nodes' planes of V0 + u less speed times their time, and of f; `speed`
// in degrees per day, `days` from the record's first instant.
void cubicArguments(size_t w, double days, const double* c, const double* speed, const double* rest,
                    const double* nodeF, double* phase, double* f);

}  // namespace tide::detail
