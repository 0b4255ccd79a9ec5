// The residual's periodogram sums of the analysis: sum over samples of r_t exp(-i 2 pi f t)
// at a set of frequencies, by a rotation carried from sample to sample (no sine or cosine
// per frequency and sample), vectorised across the frequencies.
#pragma once

#include <span>
#include <vector>

namespace tide::detail {

// Adds to sumRe[k] + i sumIm[k], for each frequency f_k (cycles per day) of `frequencies`,
//   sum_t r_t exp(-i 2 pi f_k days_t)
// over the samples t of a block: `days` their times in days from any origin (nondecreasing),
// `r` their values. The method: a reference angle carried by a fixed rotation exp(-i 2 pi f
// h) per step, h the block's first step (the classical trigonometric recurrence, Goertzel's
// and Reinsch's, in its complex form, which keeps its error to a few units in the last place
// per step), times exp(-i 2 pi f (days_t - reference time)) by its Taylor series while that
// angle stays below 0.1 radian at every frequency (error below 1e-16); a larger departure (a
// gap, an uneven step) restarts the reference at the sample with a direct cosine and sine.
// Over a block of 4096 samples the sums agree with the direct ones to about 1e-12 of the sum
// of |r_t|. `work` is scratch space kept by the caller between calls.
void addPeriodogramSums(std::span<const double> days, std::span<const double> r,
                        std::span<const double> frequencies, double* sumRe, double* sumIm,
                        std::vector<double>& work);

}  // namespace tide::detail
