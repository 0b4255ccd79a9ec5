// Which constituents a record of a given length can resolve: the Rayleigh criterion taken
// greedily in the order of the equilibrium amplitudes, and the constituents it refuses
// inferred from their neighbours with the potential's amplitude ratios (analysis.h fits
// them).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "helixor/core/analysis/analysis.h"
#include "helixor/core/constituents/constituent_model.h"

namespace tide {

// Given a main constituent's name, returns the amplitude of its main term in the
// tide-generating potential, metres (|Hs1| of data/cte1973.txt: Cartwright and Tayler 1971,
// Cartwright and Edden 1973), compiled in for the main constituents of the shipped data
// files and the library file; SA is given the catalogue's annual term (056.554). No value
// for a name without a catalogue term (S1, MA2, MB2: radiational or conventional) or not
// in the table.
std::optional<double> catalogueAmplitude(std::string_view name);

// The order in which `auto` considers constituent i of the model (larger first, a number
// without units): a main constituent's catalogueAmplitude; a main one without a catalogue
// term -1; a compound -2 - 1 / (1 + the product of its components' catalogue amplitudes over
// M2's to the powers |c|), so that every compound comes after every main constituent and
// the compounds of the larger components first (a compound with a component lacking a term
// ranks last).
double selectionRank(const ConstituentModel& model, size_t i);

// How much shorter than the Rayleigh criterion asks a record may be and still separate two
// constituents: 5 %. At |speed difference| T = 0.95 cycles the two waves' correlation over
// the record, sin(pi x) / (pi x), is below 0.06 (0 at a whole cycle), so least squares
// still separates them, their variances raised by about 0.3 %. A year's record with a few
// days lost to gaps so keeps SA and the constituents one cycle a year from their
// neighbours (S1 from K1, T2 and R2 from S2).
inline constexpr double kRayleighTolerance = 0.05;

struct Selection {
  std::vector<size_t> chosen;       // model indices in the order chosen (rank order)
  std::vector<Inference> inferred;  // with inference only
  std::vector<size_t> refused;      // model indices, neither chosen nor inferred
  // The chosen ones the record separates only within kRayleighTolerance, and the largest
  // such shortfall, 1 - |speed difference| T / (R 360) (a fraction).
  std::vector<size_t> withinTolerance;
  double largestShortfall = 0;
};

// Given the model, the candidates (model indices; empty: every constituent of the model),
// the record's length T in hours, the Rayleigh factor R (> 0) and whether to infer: takes
// the candidates in the order of selectionRank (ties by index) and keeps one when for Z0
// (speed 0) and every constituent kept before it
// |speed_i - speed_j| * T >= (1 - kRayleighTolerance) * R * 360 (speeds in degrees per
// hour), listing it in withinTolerance when that holds only with the tolerance. With
// inference, a refused main constituent with a catalogue term is inferred from the nearest
// in speed of the kept ones it conflicts with, when that one is a main constituent of the
// same species (Doodson's first multiplier) with a catalogue term: ratio = its catalogue
// amplitude over the reference's, phase difference 0 (the terms of one species share the
// latitude function, their signs are in the data files' phase offsets, so the equilibrium
// tide's Greenwich lags are equal): K2 from S2 0.2720, P1 from K1 0.3309, NU2 from N2
// 0.1899. Throws std::invalid_argument for R or T not positive and finite, a candidate out
// of range, and when the record separates no candidate from Z0 (the message says the
// length the fastest one needs).
Selection selectConstituents(const ConstituentModel& model, std::span<const size_t> candidates,
                             double durationHours, double rayleigh, bool infer);

// The note that says which constituents a selection kept within kRayleighTolerance and by
// how much the record falls short for them; empty when none.
std::string toleranceNote(const ConstituentModel& model, const Selection& selection);

}  // namespace tide
