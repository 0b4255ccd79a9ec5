// The harmonic analysis timed and measured (run by bench/analysis_vs_numpy.py, or by hand):
//   bench_analysis dump DATA DAYS STEP_MINUTES CONSTITUENTS FILE
//       writes the record (times, heights) and the design's V0 + u and f as float64 arrays
//       for NumPy to build the same design matrix: a header of 3 int64 (samples, constituents,
//       trend flag 0), then jd, heights, phase (degrees) and f row by row;
//   bench_analysis fit DATA FILE RUNS
//       reads the record back, fits it RUNS times, prints the best CPU time of the fit in
//       seconds (CLOCK_PROCESS_CPUTIME_ID) and the constituents' amplitudes;
//   bench_analysis long DATA YEARS STEP_MINUTES CONSTITUENTS
//       a synthetic record of that length, fitted with a trend: CPU seconds and peak
//       resident memory (VmHWM of /proc/self/status) before the record is made, after it is
//       made and after the fit.
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "helixor/core/analysis/analysis.h"
#include "helixor/core/analysis/analysis_selection.h"
#include "helixor/core/constituents/library_constituents.h"

namespace {

constexpr double kStart = 2451544.5;  // 2000 January 1, 0 h

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

long peakKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// The first `count` constituents the Rayleigh criterion keeps for the record's length.
std::vector<size_t> chosen(const tide::ConstituentModel& m, double hours, size_t count) {
  std::vector<size_t> c = tide::selectConstituents(m, {}, hours, 1.0, false).chosen;
  if (c.size() < count) throw std::runtime_error("the record resolves too few constituents");
  c.resize(count);
  return c;
}

// A record: every chosen constituent at 1 / (1 + rank) metres with a phase of its own, and a
// little noise of a fixed sequence.
void record(const tide::ConstituentModel& m, double days, double stepMinutes,
            const std::vector<size_t>& cs, std::vector<double>& jd, std::vector<double>& h) {
  const size_t n = static_cast<size_t>(days * 1440 / stepMinutes);
  jd.resize(n);
  h.assign(n, 1.0);
  for (size_t i = 0; i < n; ++i) jd[i] = kStart + static_cast<double>(i) * stepMinutes / 1440;
  tide::AnalysisOptions o;
  o.nodal = tide::Nodal::fixed;
  std::vector<double> phase(4096 * cs.size()), f(phase.size());
  for (size_t i0 = 0; i0 < n; i0 += 4096) {
    const size_t k = std::min<size_t>(4096, n - i0);
    tide::analysisArguments(m, std::span(jd).subspan(i0, k), cs, o,
                            std::span(phase).first(k * cs.size()),
                            std::span(f).first(k * cs.size()));
    for (size_t t = 0; t < k; ++t)
      for (size_t j = 0; j < cs.size(); ++j)
        h[i0 + t] +=
            f[t * cs.size() + j] / (1.0 + static_cast<double>(j)) *
            std::cos((phase[t * cs.size() + j] - 17.0 * static_cast<double>(j)) * M_PI / 180);
  }
  unsigned long long s = 12345;
  for (double& v : h) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    v += 0.05 * (static_cast<double>(s >> 11) / 9007199254740992.0 - 0.5);
  }
}

tide::ConstituentModel modelOf(const char* data) {
  tide::tidefile::DirectoryFiles files(data);
  return tide::readLibraryConstituentModel(files);
}

int dump(char** argv) {
  const tide::ConstituentModel m = modelOf(argv[2]);
  const double days = std::atof(argv[3]), step = std::atof(argv[4]);
  const std::vector<size_t> cs = chosen(m, days * 24, static_cast<size_t>(std::atol(argv[5])));
  std::vector<double> jd, h;
  record(m, days, step, cs, jd, h);
  tide::AnalysisOptions o;
  o.nodal = tide::Nodal::fixed;
  std::vector<double> phase(jd.size() * cs.size()), f(phase.size());
  tide::analysisArguments(m, jd, cs, o, phase, f);
  std::ofstream out(argv[6], std::ios::binary);
  const long long header[3] = {static_cast<long long>(jd.size()), static_cast<long long>(cs.size()),
                               0};
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  std::vector<double> ids(cs.begin(), cs.end());
  out.write(reinterpret_cast<const char*>(ids.data()),
            static_cast<std::streamsize>(ids.size() * 8));
  for (const std::vector<double>* v : {&jd, &h, &phase, &f})
    out.write(reinterpret_cast<const char*>(v->data()),
              static_cast<std::streamsize>(v->size() * 8));
  return out ? 0 : 1;
}

int fit(char** argv) {
  const tide::ConstituentModel m = modelOf(argv[2]);
  std::ifstream in(argv[3], std::ios::binary);
  long long header[3];
  in.read(reinterpret_cast<char*>(header), sizeof header);
  const size_t n = static_cast<size_t>(header[0]), p = static_cast<size_t>(header[1]);
  std::vector<double> ids(p), jd(n), h(n);
  in.read(reinterpret_cast<char*>(ids.data()), static_cast<std::streamsize>(p * 8));
  in.read(reinterpret_cast<char*>(jd.data()), static_cast<std::streamsize>(n * 8));
  in.read(reinterpret_cast<char*>(h.data()), static_cast<std::streamsize>(n * 8));
  if (!in) throw std::runtime_error("cannot read the record");
  const std::vector<size_t> cs(ids.begin(), ids.end());
  tide::AnalysisOptions o;
  o.nodal = tide::Nodal::fixed;
  double best = INFINITY;
  tide::AnalysisResult r;
  for (int k = 0; k < std::atoi(argv[4]); ++k) {
    const double t0 = cpuSeconds();
    r = tide::analyseHeights(m, jd, h, cs, {}, o);
    best = std::min(best, cpuSeconds() - t0);
  }
  std::printf("%.6f\n", best);
  for (const tide::ConstituentFit& c : r.constituents) std::printf("%.12g\n", c.amplitude);
  return 0;
}

int longRecord(char** argv) {
  const long before = peakKiB();
  const tide::ConstituentModel m = modelOf(argv[2]);
  const double days = std::atof(argv[3]) * 365.25, step = std::atof(argv[4]);
  const std::vector<size_t> cs = chosen(m, days * 24, static_cast<size_t>(std::atol(argv[5])));
  std::vector<double> jd, h;
  record(m, days, step, cs, jd, h);
  const long withRecord = peakKiB();
  tide::AnalysisOptions o;
  o.nodal = tide::Nodal::fixed;
  o.trend = true;
  const double t0 = cpuSeconds();
  const tide::AnalysisResult r = tide::analyseHeights(m, jd, h, cs, {}, o);
  const double seconds = cpuSeconds() - t0;
  const long after = peakKiB();
  std::printf("samples %zu unknowns %zu\n", r.samples, r.unknowns);
  std::printf("fit cpu seconds %.3f\n", seconds);
  std::printf(
      "peak RSS KiB: start %ld, with the record %ld (the record itself %.1f MiB), after "
      "the fit %ld: the fit added %ld KiB\n",
      before, withRecord, 2.0 * 8 * static_cast<double>(jd.size()) / 1048576, after,
      after - withRecord);
  std::printf("a full design matrix would hold %.1f MiB\n",
              8.0 * static_cast<double>(r.samples * r.unknowns) / 1048576);
  std::printf("M2 amplitude %.6f (made 1), residual rms %.4f\n", r.constituents[0].amplitude,
              r.residualRms);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "dump" && argc == 7) return dump(argv);
    if (mode == "fit" && argc == 5) return fit(argv);
    if (mode == "long" && argc == 6) return longRecord(argv);
    std::fprintf(stderr,
                 "usage: bench_analysis dump DATA DAYS STEP_MINUTES CONSTITUENTS FILE\n"
                 "       bench_analysis fit DATA FILE RUNS\n"
                 "       bench_analysis long DATA YEARS STEP_MINUTES CONSTITUENTS\n");
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_analysis: %s\n", e.what());
    return 1;
  }
}
