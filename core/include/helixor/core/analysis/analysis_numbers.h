// The numbers of a harmonic analysis that its outputs give, each with its name in words: the
// one list that every front end checks to be finite before it writes any of them.
#pragma once

#include <string>

#include "helixor/core/analysis/analysis.h"

namespace tide {

// Calls each(value, what) for Z0, the trend, each constituent's speed, amplitude, phase,
// intervals and SNR, and the residual's statistics ("the SNR of M2").
template <class Each>
void forEachAnalysisNumber(const AnalysisResult& fit, Each&& each) {
  each(fit.z0, std::string("Z0"));
  each(fit.z0Ci, std::string("the 95 % interval of Z0"));
  each(fit.trend, std::string("the trend"));
  each(fit.trendCi, std::string("the 95 % interval of the trend"));
  for (const ConstituentFit& c : fit.constituents) {
    const std::string of = " of " + c.name;
    each(c.speed, "the speed" + of);
    each(c.amplitude, "the amplitude" + of);
    each(c.phase, "the phase" + of);
    each(c.amplitudeCi, "the 95 % interval of the amplitude" + of);
    each(c.phaseCi, "the 95 % interval of the phase" + of);
    each(c.amplitudeCiColoured, "the coloured 95 % interval of the amplitude" + of);
    each(c.phaseCiColoured, "the coloured 95 % interval of the phase" + of);
    each(c.snr, "the SNR" + of);
  }
  each(fit.durationHours, std::string("the record's duration"));
  each(fit.residualRms, std::string("the residual's RMS"));
  each(fit.residualMax, std::string("the residual's largest value"));
  each(fit.residualSigma, std::string("the residual's sigma"));
  each(fit.varianceExplained, std::string("the variance explained"));
  for (size_t b = 0; b < fit.bandPowerRatio.size(); ++b)
    each(fit.bandPowerRatio[b], "the residual's power ratio in band " + std::to_string(b));
}

}  // namespace tide
