// Analysing a record: a series of heights at instants to its harmonic constants (the
// constituents chosen or named, inferred where asked) and to the station they make, for
// every front end to call.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "helixor/core/analysis/analysis.h"
#include "helixor/core/analysis/ellipses.h"
#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/stations/station.h"

namespace tide {

struct RecordAnalysisOptions {
  // Choose the constituents the record separates (selectConstituents) by the Rayleigh
  // criterion with factor `rayleigh`; false: fit those of `constituents` (model indices).
  bool automatic = true;
  std::vector<std::size_t> constituents;
  bool infer = false;  // infer what the record cannot separate from its neighbour
  double rayleigh = 1;
  Nodal nodal = Nodal::satellites;
  double latitude = 0;  // degrees north; the latitude factors' under Nodal::satellites
  bool trend = false;   // fit a linear trend beside Z0
};

// A record that holds nothing to analyse, its front end to word it.
class RecordSpanError : public std::invalid_argument {
 public:
  enum class Kind {
    noHeight,  // no height of the record is a number
    noTime,    // its first and last heights are at the same instant
  };
  explicit RecordSpanError(Kind kind);
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// The constituents the record cannot give (selectConstituents' std::invalid_argument, its
// what() kept), told apart from a fit that fails.
class ConstituentSelectionError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

struct RecordAnalysis {
  AnalysisResult result;
  // With automatic selection or inference: the inferences made, and the note on the
  // Rayleigh criterion's tolerance (toleranceNote; empty where it had no effect).
  std::vector<Inference> inferred;
  std::string toleranceNote;
  // The station the constants make, ready to be written as a station file: its latitude,
  // nodal convention, z0 (the mean level, the heights' zero its datum) and constituents
  // (the model's name and index, amplitude, Greenwich phase lag, speed); the front end
  // adds the name, longitude and units.
  Station station;
};

// Given the model, the record (Julian days UT in order; heights in any unit, NaN for a
// missing one, of the same count) and the options, returns the analysis of the heights
// that are numbers (analyseHeights) of the constituents named, or chosen and inferred as
// the options say, and the station it makes. Throws RecordSpanError when no height is a
// number or the first and last of them are at one instant, ConstituentSelectionError, then
// what analyseHeights throws (std::invalid_argument for a record it cannot fit).
RecordAnalysis analyseRecord(const ConstituentModel& model, std::span<const double> julianDays,
                             std::span<const double> heights, const RecordAnalysisOptions& options);

// One constituent of a current's analysis as its ellipse, with the 95 % half-widths of its
// four parameters (white and coloured noise, as ConstituentFit's).
struct EllipseFit {
  std::size_t constituent = 0;  // index in the model
  std::string name;             // the data file's name
  double speed = 0;             // degrees per mean solar hour
  TidalEllipse ellipse;
  TidalEllipse ci, ciColoured;  // half-widths: semi-major, semi-minor, inclination, phase
  std::optional<std::size_t> inferredFrom;
};

struct CurrentRecordAnalysis {
  AnalysisResult u, v;  // the east and north components' fits
  std::vector<EllipseFit> ellipses;
  std::vector<Inference> inferred;
  std::string toleranceNote;
  // The current station the constants make (kind current, both axes): its flood direction
  // the major axis of the constituent of the largest semi-major axis, the end at its
  // inclination (degrees true 90 - inclination), the ebb opposite; per constituent the
  // speeds along the flood axis and along the minor axis (90 degrees anticlockwise of it)
  // as amplitude and phase, and the mean flows along and across; latitude and nodal
  // convention as for analyseRecord. The front end adds the name, longitude and units.
  Station station;
};

// Given the model, a velocity record (Julian days UT in order; u east and v north in any
// one unit, NaN for a missing value, of the same count) and the options, returns the fits
// of both components by one least squares with two right-hand sides (analyseSeries; a
// sample is used where both are numbers), the constituents chosen and inferred as for
// analyseRecord on the span of the usable samples, each constituent's ellipse (ellipseOf)
// and the station. The half-widths are the linear propagation of the cosine and sine
// coefficients' errors of each component to the ellipse's parameters (central differences),
// the errors taken independent with the variance (half-width of the amplitude / 1.96)^2 of
// that component's fit: the covariance of a long record of even sampling. Throws as
// analyseRecord (RecordSpanError's noHeight for no sample with both components).
CurrentRecordAnalysis analyseCurrentRecord(const ConstituentModel& model,
                                           std::span<const double> julianDays,
                                           std::span<const double> u, std::span<const double> v,
                                           const RecordAnalysisOptions& options);

}  // namespace tide
