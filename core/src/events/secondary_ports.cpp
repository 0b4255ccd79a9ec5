/*
 * Predicts the tide at a secondary port from a reference station's prediction and offsets for its
 * high and low waters. The SecondaryCurve constructor computes the reference's extremes about the
 * span and shifts each one, leaving two lists in which equal indices are the same event. valuesAt
 * then maps each time to the reference's interval, evaluates the reference there and stretches the
 * height back; valueAt and predict both go through it.
 */
#include "helixor/core/events/secondary_ports.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "helixor/core/time/time_text.h"

namespace tide {

namespace {

constexpr double kMinutesPerDay = 1440.0;

// "2024-03-09T12:00:00Z" of a Julian day UT, to the second.
std::string timeText(double jd) {
  // Julian days begin at noon, so midnight lies at a half: for 2460379.0 the day is 2460378.5 and
  // the rest, 0.5, is 12:00.
  const double day = std::floor(jd - 0.5) + 0.5;
  const auto us = static_cast<int64_t>(std::llround((jd - day) * 86400.0) * 1000000);
  return clockTextOf(day, us) + "Z";
}

}  // namespace

const char* heightOffsetKindName(HeightOffsetKind kind) {
  return kind == HeightOffsetKind::ratio ? "ratio" : "difference";
}

TideExtreme offsetExtreme(const TideExtreme& e, const SecondaryOffsets& o) {
  TideExtreme s = e;
  // 72 minutes move the event by 0.05 day.
  s.jd += (e.high ? o.highMinutes : o.lowMinutes) / kMinutesPerDay;
  const double by = e.high ? o.high : o.low;
  // A high of 2.5 becomes 2.0 with a ratio of 0.8 as with a difference of -0.5.
  s.height = o.kind == HeightOffsetKind::ratio ? e.height * by : e.height + by;
  return s;
}

SecondaryCurve::SecondaryCurve(TidePredictor reference, const SecondaryOffsets& offsets,
                               double startJd, double endJd, const ExtremeOptions& extremes)
    : reference_(std::move(reference)), offsets_(offsets) {
  // The shifted events should still enclose the span, so the search is widened by a day and the
  // larger offset: 90 minutes give 1.0625 days at either end.
  const double margin =
      1.0 +
      std::max(std::fabs(offsets.highMinutes), std::fabs(offsets.lowMinutes)) / kMinutesPerDay;
  reference_extremes_ = tide::extremes(reference_, startJd - margin, endJd + margin, extremes);
  if (reference_extremes_.size() < 2)
    throw std::invalid_argument(
        "the reference station has fewer than two high and low waters "
        "about the span, so no secondary port's tide between them");
  secondary_extremes_.reserve(reference_extremes_.size());
  for (const TideExtreme& e : reference_extremes_) {
    const TideExtreme s = offsetExtreme(e, offsets_);
    // Strictly increasing times are needed by the binary search in intervalOf and by valuesAt,
    // which divides by the time between neighbours. The negated comparison also refuses a NaN.
    if (!secondary_extremes_.empty() && !(s.jd > secondary_extremes_.back().jd)) {
      const TideExtreme& b = secondary_extremes_.back();
      throw std::invalid_argument(
          "the time offsets put the secondary port's " + std::string(s.high ? "high" : "low") +
          " water at " + timeText(s.jd) + ", not after its " + (b.high ? "high" : "low") +
          " water at " + timeText(b.jd) + ": the offsets do not fit this reference's tide");
    }
    secondary_extremes_.push_back(s);
  }
}

void SecondaryCurve::extremes(double startJd, double endJd, const ExtremeSink& sink) const {
  for (const TideExtreme& s : secondary_extremes_)
    if (s.jd > startJd && s.jd < endJd) sink(s);
}

// The interval of the secondary's events that jd lies in: the index of its second event, or 0
// outside them.
static size_t intervalOf(const std::vector<TideExtreme>& events, double jd) {
  // Finds the first event strictly after jd, so an interval includes its start but not its end.
  // With events at 10, 10.25 and 10.5, the instant 10.25 gives index 2, and 10.5 counts as
  // outside.
  const auto after = std::upper_bound(events.begin(), events.end(), jd,
                                      [](double t, const TideExtreme& e) { return t < e.jd; });
  if (after == events.begin() || after == events.end()) return 0;
  return static_cast<size_t>(after - events.begin());
}

double SecondaryCurve::valueAt(double jd) const {
  double out = 0;
  valuesAt(std::span<const double>(&jd, 1), std::span<double>(&out, 1));
  return out;
}

void SecondaryCurve::valuesAt(std::span<const double> julianDays, std::span<double> out) const {
  // The reference's times first, then its heights at them in one call (its factors made
  // once per block of days), then each mapped onto the secondary's range.
  std::vector<double> tau(julianDays.size());
  std::vector<size_t> at(julianDays.size());
  for (size_t i = 0; i < julianDays.size(); ++i) {
    const double jd = julianDays[i];
    const size_t k = intervalOf(secondary_extremes_, jd);
    if (k == 0)
      throw std::out_of_range("the instant " + timeText(jd) +
                              " lies outside the span of the secondary port's curve");
    const TideExtreme &s1 = secondary_extremes_[k - 1], &s2 = secondary_extremes_[k];
    const TideExtreme &r1 = reference_extremes_[k - 1], &r2 = reference_extremes_[k];
    // The same fraction of the interval is taken in both curves: with secondary events at 10.0 and
    // 10.25 and reference ones at 9.95 and 10.20, the instant 10.1 is 0.4 of the way and maps to
    // 10.05.
    tau[i] = r1.jd + (jd - s1.jd) / (s2.jd - s1.jd) * (r2.jd - r1.jd);
    at[i] = k;
  }
  reference_.valuesAt(tau, out);
  // out holds the reference's heights here and is overwritten in place; it must not be longer than
  // julianDays, since at is indexed alongside it. If the reference runs from 0.4 to 2.4 and the
  // secondary from 0.3 to 1.8, a height of 1.4 becomes 0.3 + 1.0 * 1.5 / 2.0 = 1.05.
  for (size_t i = 0; i < out.size(); ++i) {
    const size_t k = at[i];
    const TideExtreme &s1 = secondary_extremes_[k - 1], &s2 = secondary_extremes_[k];
    const TideExtreme &r1 = reference_extremes_[k - 1], &r2 = reference_extremes_[k];
    // Two events of one height (a double high water's pair, say): the offset of either.
    out[i] = r2.height == r1.height ? s1.height + (out[i] - r1.height)
                                    : s1.height + (out[i] - r1.height) * (s2.height - s1.height) /
                                                      (r2.height - r1.height);
  }
}

void SecondaryCurve::predict(const TimeGrid& grid, const ValueBlockSink& sink) const {
  // Bounds the memory for long grids: 10000 points go out as 4096, 4096 and 1808. Both vectors are
  // reused, so a sink must copy what it wants to keep after it returns.
  constexpr int64_t kBlock = 4096;
  std::vector<double> t, h;
  for (int64_t i = 0; i < grid.count; i += kBlock) {
    const int64_t n = std::min(kBlock, grid.count - i);
    t.resize(static_cast<size_t>(n));
    h.resize(static_cast<size_t>(n));
    for (int64_t j = 0; j < n; ++j) t[static_cast<size_t>(j)] = grid.timeOf(i + j);
    valuesAt(t, h);
    sink(t, h);
  }
}

}  // namespace tide
