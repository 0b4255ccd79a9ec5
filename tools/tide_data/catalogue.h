// The tidal potential catalogue as plain records: one term a line with its degree, the six
// argument multipliers (tau, s, h, p, N', p1), its signed amplitude and its Doodson number.
// Reading checks every line and that the Doodson number agrees with the multipliers.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// Multipliers of tau, s, h, p, N' (= -N) and p1, in this order.
using Multipliers = std::array<int, 6>;

struct CatalogueTerm {
  int degree = 0;             // degree of the potential, 2 or 3
  Multipliers k{};            // k[0] is also the order m of the spherical harmonic
  double amplitude = 0;       // Hs1, metres, multiplying a fully normalised harmonic
  std::string amplitudeText;  // the amplitude as the catalogue writes it
  std::string doodson;        // e.g. "255.555"; X stands for 10
  int line = 0;               // line number in the catalogue text

  int order() const { return k[0]; }
};

// All terms of a catalogue text (one header line, then one term a line). Throws
// std::runtime_error naming the line on anything it cannot read.
std::vector<CatalogueTerm> parseCatalogue(std::string_view text);

// "255.555" -> {2, 0, 0, 0, 0, 0}; each digit less 5 but the first, X for 10.
Multipliers doodsonMultipliers(std::string_view number);
std::string doodsonNumber(const Multipliers& k);

// The first three multipliers (tau, s, h): the terms of one constituent group share them.
bool sameGroup(const Multipliers& a, const Multipliers& b);
