/*
 * Fits tidal constituents to a record of heights or of current components u and v, and builds from
 * the fit a station that can be predicted. Both entry points measure the usable span, choose
 * constituents by it, run the fit and copy the constants. For currents the two fits are also
 * joined into ellipses with confidence widths, and the largest ellipse sets the flood direction
 * onto which the constants are turned.
 */
#include "helixor/core/usecases/record_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <initializer_list>
#include <numbers>

#include "helixor/core/analysis/analysis_selection.h"
#include "helixor/core/prediction/prediction.h"

namespace tide {

RecordSpanError::RecordSpanError(Kind kind)
    : std::invalid_argument(kind == Kind::noHeight ? "no height of the record is a number"
                                                   : "the record spans no time"),
      kind_(kind) {}

namespace {

// The hours from the first to the last instant where every series has a number.
double spanHours(std::span<const double> julianDays,
                 std::initializer_list<std::span<const double>> series) {
  // NaN marks that no usable row has been seen yet.
  double first = NAN, last = NAN;
  for (std::size_t i = 0; i < julianDays.size(); ++i) {
    bool all = true;
    // A series shorter than the times counts as missing from its end on.
    for (const auto& s : series) all = all && i < s.size() && std::isfinite(s[i]);
    if (!all) continue;
    if (std::isnan(first)) first = julianDays[i];
    last = julianDays[i];
  }
  if (std::isnan(first)) throw RecordSpanError(RecordSpanError::Kind::noHeight);
  // Takes the first and last usable rows, not the smallest and largest times, so the record must
  // be in time order; a single usable row spans nothing and is refused.
  const double hours = (last - first) * 24;
  if (!(hours > 0)) throw RecordSpanError(RecordSpanError::Kind::noTime);
  return hours;
}

// The constituents to fit over a record of `hours`, as the options say, and the inferences.
std::vector<std::size_t> chosenConstituents(const ConstituentModel& model, double hours,
                                            const RecordAnalysisOptions& options,
                                            std::vector<Inference>& inferred, std::string& note) {
  std::vector<std::size_t> fitted = options.constituents;
  // Without automatic choice or inference the caller's list is fitted as given, and inferred and
  // note stay untouched.
  if (options.automatic || options.infer) {
    try {
      const Selection s =
          selectConstituents(model, options.constituents, hours, options.rayleigh, options.infer);
      fitted = s.chosen;
      inferred = s.inferred;
      note = toleranceNote(model, s);
    } catch (const std::invalid_argument& e) {
      // Given its own type so that callers can tell a failed choice from other invalid arguments.
      throw ConstituentSelectionError(e.what());
    }
  }
  return fitted;
}

AnalysisOptions fitOptions(const RecordAnalysisOptions& options) {
  AnalysisOptions fit;
  fit.nodal = options.nodal;
  if (options.nodal == Nodal::satellites) fit.latitudeDegrees = options.latitude;
  fit.trend = options.trend;
  return fit;
}

}  // namespace

RecordAnalysis analyseRecord(const ConstituentModel& model, std::span<const double> julianDays,
                             std::span<const double> heights,
                             const RecordAnalysisOptions& options) {
  const double hours = spanHours(julianDays, {heights});
  RecordAnalysis r;
  // Must run before the fit, since it also fills r.inferred, which the fit takes.
  const std::vector<std::size_t> fitted =
      chosenConstituents(model, hours, options, r.inferred, r.toleranceNote);
  r.result = analyseHeights(model, julianDays, heights, fitted, r.inferred, fitOptions(options));
  r.station.latitude = options.latitude;
  r.station.nodal = nodalName(r.result.nodal);
  // The fit takes f and u at each sample's instant: predicted back at the same pace.
  r.station.pace = paceName(FactorPace::everyTime);
  r.station.z0 = r.result.z0;
  for (const ConstituentFit& c : r.result.constituents) {
    StationConstant k;
    k.name = k.canonical = c.name;
    k.index = c.constituent;
    k.amplitude = c.amplitude;
    k.phase = c.phase;
    k.speed = c.speed;
    r.station.constituents.push_back(k);
  }
  return r;
}

}  // namespace tide

namespace tide {

namespace {

constexpr double kRad = std::numbers::pi / 180.0;

// The ellipse of the cosine and sine coefficients (a = H cos g, b = H sin g) of u and v.
TidalEllipse ellipseOfCoefficients(const std::array<double, 4>& x) {
  // x holds a and b of u, then a and b of v. As a = H cos g and b = H sin g, hypot gives H and
  // atan2(b, a) gives g.
  return ellipseOf({std::hypot(x[0], x[1]), std::atan2(x[1], x[0]) / kRad, std::hypot(x[2], x[3]),
                    std::atan2(x[3], x[2]) / kRad});
}

// A difference of angles of the given period, into (-period / 2, period / 2].
double angleDifference(double d, double period) {
  // fmod leaves less than one period either way, so a single correction is enough: with period
  // 180, 178 becomes -2.
  d = std::fmod(d, period);
  if (d > period / 2) d -= period;
  if (d <= -period / 2) d += period;
  return d;
}

// The 95 % half-widths of the ellipse from the standard deviations of the coefficients.
TidalEllipse halfWidths(const std::array<double, 4>& x, const std::array<double, 4>& sigma) {
  std::array<double, 4> var{};  // of semi-major, semi-minor, inclination, phase
  for (int k = 0; k < 4; ++k) {
    // A deviation that is zero or NaN adds nothing to the widths.
    if (!(sigma[k] > 0)) continue;
    // A step of the size of the coefficients (accurate to its square), whatever the noise.
    const double h = 1e-5 * std::max({std::hypot(x[0], x[1]), std::hypot(x[2], x[3]), 1e-12});
    std::array<double, 4> up = x, down = x;
    up[k] += h;
    down[k] -= h;
    const TidalEllipse a = ellipseOfCoefficients(up), b = ellipseOfCoefficients(down);
    // Across the seam of the inclination at 0 and 180 degrees the phase is that of the
    // axis's other end: half a turn on.
    const double seam = std::abs(a.inclination - b.inclination) > 90 ? 180 : 0;
    const double d[4] = {a.semiMajor - b.semiMajor, a.semiMinor - b.semiMinor,
                         angleDifference(a.inclination - b.inclination, 180),
                         angleDifference(a.phase - b.phase + seam, 360)};
    for (int p = 0; p < 4; ++p) {
      const double j = d[p] / (2 * h);
      var[p] += j * j * sigma[k] * sigma[k];
    }
  }
  // 1.96 standard deviations bound 95 % of a normal distribution.
  return {1.96 * std::sqrt(var[0]), 1.96 * std::sqrt(var[1]), 1.96 * std::sqrt(var[2]),
          1.96 * std::sqrt(var[3])};
}

double lagOf(std::complex<double> z) {
  // The lag is the negative argument: a lag of 30 degrees is stored as -30 and comes back as 390,
  // reduced to 30. Adding 360 first keeps fmod from giving a negative result.
  const double g = std::fmod(-std::arg(z) / kRad + 360.0, 360.0);
  return g >= 360.0 ? 0.0 : g;
}

}  // namespace

CurrentRecordAnalysis analyseCurrentRecord(const ConstituentModel& model,
                                           std::span<const double> julianDays,
                                           std::span<const double> u, std::span<const double> v,
                                           const RecordAnalysisOptions& options) {
  const double hours = spanHours(julianDays, {u, v});
  CurrentRecordAnalysis r;
  const std::vector<std::size_t> fitted =
      chosenConstituents(model, hours, options, r.inferred, r.toleranceNote);
  // The order here decides which fit is u and which is v below.
  const std::span<const double> series[] = {u, v};
  std::vector<AnalysisResult> fits =
      analyseSeries(model, julianDays, series, fitted, r.inferred, fitOptions(options));
  r.u = std::move(fits[0]);
  r.v = std::move(fits[1]);
  const TidalEllipse* largest = nullptr;
  // Both components are fitted with the same constituents and inferences, so index k names the
  // same constituent in each.
  for (std::size_t k = 0; k < r.u.constituents.size(); ++k) {
    const ConstituentFit& cu = r.u.constituents[k];
    const ConstituentFit& cv = r.v.constituents[k];
    EllipseFit e;
    e.constituent = cu.constituent;
    e.name = cu.name;
    e.speed = cu.speed;
    e.inferredFrom = cu.inferredFrom;
    e.ellipse = ellipseOf({cu.amplitude, cu.phase, cv.amplitude, cv.phase});
    const std::array<double, 4> x{cu.a, cu.b, cv.a, cv.b};
    // Turns the 95 % half-width back into a standard deviation, used for both the cosine and the
    // sine coefficient of that component.
    const double su = cu.amplitudeCi / 1.96, sv = cv.amplitudeCi / 1.96;
    const double cus = cu.amplitudeCiColoured / 1.96, cvs = cv.amplitudeCiColoured / 1.96;
    e.ci = halfWidths(x, {su, su, sv, sv});
    e.ciColoured = halfWidths(x, {cus, cus, cvs, cvs});
    r.ellipses.push_back(e);
  }
  // A separate pass, because push_back may move the vector and leave a pointer taken in the loop
  // above dangling. On a tie the first constituent stays.
  for (const EllipseFit& e : r.ellipses)
    if (!largest || e.ellipse.semiMajor > largest->semiMajor) largest = &e.ellipse;
  // The station: the flood along the largest constituent's major axis.
  Station& s = r.station;
  s.kind = StationKind::current;
  s.latitude = options.latitude;
  s.nodal = nodalName(r.u.nodal);
  StationCurrent c;
  // Without constituents the inclination is 0, which puts the flood at 90 degrees.
  const double inclination = largest ? largest->inclination : 0;
  // Inclination runs counterclockwise from the u axis, direction clockwise from the v axis: 30
  // degrees gives 420, reduced to 60, and the ebb is then 240.
  const double flood = std::fmod(450.0 - inclination, 360.0);
  c.floodDirection = flood >= 360 ? 0.0 : flood;
  c.ebbDirection = std::fmod(*c.floodDirection + 180.0, 360.0);
  const double sf = std::sin(*c.floodDirection * kRad), cf = std::cos(*c.floodDirection * kRad);
  // The mean of u and v projected onto the flood direction; the next value is the part 90 degrees
  // to its left. For a flood of 90 degrees these are u and v themselves.
  c.meanFlow = sf * r.u.z0 + cf * r.v.z0;
  c.meanFlowAcross = -cf * r.u.z0 + sf * r.v.z0;
  for (std::size_t k = 0; k < r.u.constituents.size(); ++k) {
    const ConstituentFit& cu = r.u.constituents[k];
    const ConstituentFit& cv = r.v.constituents[k];
    // As a complex number with argument minus the lag, a constituent can be rotated by plain sums
    // that carry amplitude and phase together.
    const std::complex<double> U = std::polar(cu.amplitude, -cu.phase * kRad);
    const std::complex<double> V = std::polar(cv.amplitude, -cv.phase * kRad);
    // The same rotation as for the mean flow, so constants and mean share one pair of axes.
    const std::complex<double> major = sf * U + cf * V, minor = -cf * U + sf * V;
    StationConstant k1;
    k1.name = k1.canonical = cu.name;
    k1.index = cu.constituent;
    k1.speed = cu.speed;
    k1.amplitude = std::abs(major);
    k1.phase = lagOf(major);
    // Copied for name, index and speed; major and minor constants stay at the same index in their
    // two lists.
    StationConstant k2 = k1;
    k2.amplitude = std::abs(minor);
    k2.phase = lagOf(minor);
    s.constituents.push_back(k1);
    c.minor.push_back(k2);
  }
  s.current = std::move(c);
  return r;
}

}  // namespace tide
