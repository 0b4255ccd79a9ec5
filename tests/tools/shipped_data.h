// Test support for the shipped data directory: its files, an independent reading of the
// catalogue and of the wanted list, and element records with random mean longitudes.
#pragma once

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../support/text.h"
#include "helixor/core/astro/elements.h"

namespace shipped {

inline const std::string kRoot = SUITE_SOURCE_DIR;
inline const std::string kDataDir = kRoot + "/data";
constexpr double kPi = 3.141592653589793;
constexpr double kRad = kPi / 180;

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string mainFile() {
  return readFile(kDataDir + "/TIDE3X.DAT");
}
inline std::string shallowFile() {
  return readFile(kDataDir + "/TIDE3Y.DAT");
}

// One catalogue term, read here with sscanf rather than by the generator's reader.
struct Term {
  int n = 0;     // degree
  int k[6]{};    // tau s h p N' p1; k[0] is the order
  double H = 0;  // metres
  std::string doodson;
};

inline std::vector<Term> catalogue() {
  std::vector<Term> terms;
  std::istringstream in(readFile(kDataDir + "/cte1973.txt"));
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    Term t;
    char dood[16] = {};
    if (std::sscanf(line.c_str(), "%d %d %d %d %d %d %d %lf %15s", &t.n, &t.k[0], &t.k[1], &t.k[2],
                    &t.k[3], &t.k[4], &t.k[5], &t.H, dood) == 9) {
      t.doodson = dood;
      terms.push_back(t);
    }
  }
  return terms;
}

// Name and Doodson number of each main constituent of the wanted list, in file order.
struct ListedMain {
  std::string name, doodson;
};

inline std::vector<ListedMain> wantedMains() {
  std::vector<ListedMain> out;
  std::istringstream in(readFile(kRoot + "/tools/constituents.txt"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line.substr(0, line.find('#')));
    ListedMain m;
    if (w >> m.name >> m.doodson && m.doodson.size() == 7 && m.doodson[3] == '.') out.push_back(m);
  }
  return out;
}

// The fully normalised latitude functions that the catalogue's amplitudes multiply, with the
// factor (-1)^m that goes with tau counted from the lower transit of the mean Moon (the
// program's tau, h - s at 0 h). Closed forms, written here apart from the generator's.
inline double W(int n, int m, double latitude) {
  const double x = std::sin(latitude * kRad), c = std::cos(latitude * kRad);
  switch (10 * n + m) {
    case 20:
      return std::sqrt(5 / (4 * kPi)) * (3 * x * x - 1) / 2;
    case 21:
      return -std::sqrt(5 / (24 * kPi)) * 3 * x * c;
    case 22:
      return std::sqrt(5 / (96 * kPi)) * 3 * c * c;
    case 30:
      return std::sqrt(7 / (4 * kPi)) * (5 * x * x * x - 3 * x) / 2;
    case 31:
      return -std::sqrt(7 / (48 * kPi)) * 1.5 * (5 * x * x - 1) * c;
    case 32:
      return std::sqrt(7 / (480 * kPi)) * 15 * x * c * c;
    case 33:
      return -std::sqrt(7 / (2880 * kPi)) * 15 * c * c * c;
  }
  return std::nan("");
}

// One term of the potential (metres of equilibrium height) for the six angles tau, s, h, p,
// N', p1 in radians: cos of its argument for an even degree + order, sin for an odd one.
inline double potentialTerm(const Term& t, const double angle[6], double latitude) {
  double theta = 0;
  for (int i = 0; i < 6; ++i) theta += t.k[i] * angle[i];
  const double trig = (t.n + t.k[0]) % 2 == 0 ? std::cos(theta) : std::sin(theta);
  return t.H * W(t.n, t.k[0], latitude) * trig;
}

// Elements with every mean longitude drawn uniformly from one turn.
inline tide::ElementsRecord randomElements(std::mt19937& rng) {
  std::uniform_real_distribution<double> turn(0, 2 * kPi);
  tide::ElementsRecord e;
  e.s = turn(rng);
  e.h = turn(rng);
  e.p = turn(rng);
  e.N = turn(rng);
  e.p1 = turn(rng);
  return e;
}

}  // namespace shipped
