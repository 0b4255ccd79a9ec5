#include "astro/nodeprcs.h"

#include <cmath>

#include "astro/lunar_quantities.h"
#include "lib/trigfnct.h"

namespace {

constexpr const char* kStandardNames[37] = {
    "M2",  "S2",   "N2",   "K1",   "M4", "O1",   "M6",   //
    "MK3", "S4",   "MN4",  "NU2",  "S6", "MU2",  "2N2",  //
    "OO1", "LDA2", "S1",   "M1",   "J1", "MM",   "SSA",  //
    "SA",  "MSF",  "MF",   "RHO1", "Q1", "T2",   "R2",   //
    "2Q1", "P1",   "2SM2", "M3",   "L2", "2MK3", "K2",   //
    "M8",  "MS4",                                        //
};

double sq(double x) {
  return x * x;
}

}  // namespace

void loadStandardNames(StandardConstituentTable& table) {
  for (int k = 1; k <= 37; ++k) table.entry[k].name = kStandardNames[k - 1];
}

void computeStandardFactors(StandardConstituentTable& table, const ElementsRecord& e) {
  auto& t = table.entry;
  const double xi = e.xi, nu = e.nu;

  t[1].u = 2 * xi - 2 * nu;               // M2
  t[2].u = 0;                             // S2
  t[3].u = 2 * xi - 2 * nu;               // N2
  t[4].u = -e.nuPrime;                    // K1
  t[5].u = 4 * xi - 4 * nu;               // M4
  t[6].u = 2 * xi - nu;                   // O1
  t[7].u = 6 * xi - 6 * nu;               // M6
  t[8].u = 2 * xi - 2 * nu - e.nuPrime;   // MK3
  t[9].u = 0;                             // S4
  t[10].u = 4 * xi - 4 * nu;              // MN4
  t[11].u = 2 * xi - 2 * nu;              // NU2
  t[12].u = 0;                            // S6
  t[13].u = 2 * xi - 2 * nu;              // MU2
  t[14].u = 2 * xi - 2 * nu;              // 2N2
  t[15].u = -2 * xi - nu;                 // OO1
  t[16].u = 2 * xi - 2 * nu;              // LDA2
  t[17].u = 0;                            // S1
  t[18].u = -nu - e.QU;                   // M1
  t[19].u = -nu;                          // J1
  t[20].u = 0;                            // MM
  t[21].u = 0;                            // SSA
  t[22].u = 0;                            // SA
  t[23].u = -2 * xi + 2 * nu;             // MSF
  t[24].u = -2 * xi;                      // MF
  t[25].u = 2 * xi - nu;                  // RHO1
  t[26].u = 2 * xi - nu;                  // Q1
  t[27].u = 0;                            // T2
  t[28].u = 0;                            // R2
  t[29].u = 2 * xi - nu;                  // 2Q1
  t[30].u = 0;                            // P1
  t[31].u = -2 * xi + 2 * nu;             // 2SM2
  t[32].u = 3 * xi - 3 * nu;              // M3
  t[33].u = 2 * xi - 2 * nu - e.R;        // L2
  t[34].u = 4 * xi - 4 * nu + e.nuPrime;  // 2MK3
  t[35].u = -2 * e.nuDoublePrime;         // K2
  t[36].u = 8 * xi - 8 * nu;              // M8
  t[37].u = 2 * xi - 2 * nu;              // MS4

  for (int k = 1; k <= 37; ++k) t[k].u = trig::reduce2Pi(t[k].u);

  const double halfI = e.I / 2, halfW = e.w / 2, halfSmallI = e.i / 2;
  const double sinW = std::sin(e.w);
  const double sinSmallI2 = sq(std::sin(e.i));
  const double twoThirds = 0.6666666666666666;

  // Entries 1 (M2), 4 (K1) and 6 (O1) hold the three recurring factors; later entries
  // read them back from the table.
  t[1].f = std::pow(std::cos(halfI) / (std::cos(halfSmallI) * std::cos(halfW)), 4);
  t[2].f = 1;
  t[3].f = t[1].f;
  t[4].f = e.k1Amp / e.k1Mean;
  t[5].f = sq(t[1].f);
  t[6].f = sq(std::cos(halfI) / (sq(std::cos(halfSmallI)) * std::cos(halfW))) * e.sinI / sinW;
  t[7].f = t[1].f * t[1].f * t[1].f;
  t[8].f = t[1].f * t[4].f;
  t[9].f = 1;
  t[10].f = sq(t[1].f);
  t[11].f = t[1].f;
  t[12].f = 1;
  t[13].f = t[1].f;
  t[14].f = t[1].f;
  t[15].f = e.sinI * sq(std::sin(halfI) / (sq(std::cos(halfSmallI)) * std::sin(halfW))) / sinW;
  t[16].f = t[1].f;
  t[17].f = 1;
  t[18].f = t[6].f * e.invQa;
  t[19].f = std::sin(2 * e.I) / ((1 - 1.5 * sinSmallI2) * std::sin(2 * e.w));
  t[20].f = (twoThirds - sq(e.sinI)) / ((twoThirds - sq(sinW)) * (1 - 1.5 * sinSmallI2));
  t[21].f = 1;
  t[22].f = 1;
  t[23].f = t[1].f;
  t[24].f = sq(e.sinI) / sq(sinW * sq(std::cos(halfSmallI)));
  t[25].f = t[6].f;
  t[26].f = t[6].f;
  t[27].f = 1;
  t[28].f = 1;
  t[29].f = t[6].f;
  t[30].f = 1;
  t[31].f = t[1].f;
  t[32].f = std::pow(t[1].f, 1.5);
  t[33].f = t[1].f * e.invRa;
  t[34].f = sq(t[1].f) * t[4].f;
  t[35].f = e.k2Amp / e.k2Mean;
  t[36].f = std::pow(t[1].f, 4);
  t[37].f = t[1].f;
}

void computeStandardFactorsAtNode(StandardConstituentTable& table, ElementsRecord& e,
                                  double nodeDegrees, double epochJd) {
  e.N = nodeDegrees * trig::kPi / 180;
  deriveLunarQuantities(e, epochJd, epochJd);
  computeStandardFactors(table, e);
}
