// The plots' module (plots.so): curves against time and amplitude charts drawn with Cairo,
// antialiased, as the bytes of a PNG or an SVG file.
#include "platform/plots.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/module_interface.h"
#include "platform/modules/plot_ticks.h"

namespace pc::plots {

namespace {

// Turns a curve or an amplitude chart into the bytes of a PNG or SVG. The two exported functions
// at the end pass straight to renderCurve and renderAmplitudes, which share the canvas, the frame
// and the small drawing helpers. Each renderer first scans its data for finite ranges and refuses
// before a canvas exists if there is nothing to draw. It then settles a Frame, the mapping from
// data to pixels, and paints back to front: grid and axes, clipped data, box, title. The Frame's
// range must be final before the first line is drawn, because ticks, data and labels are all
// placed through it.
struct Colour {
  double r, g, b;
};
constexpr Colour kText{0.1, 0.1, 0.1};
constexpr Colour kAxis{0.25, 0.25, 0.25};
constexpr Colour kGrid{0.84, 0.84, 0.84};
constexpr Colour kMinorGrid{0.93, 0.93, 0.93};
constexpr Colour kHigh{0.75, 0.1, 0.1};
constexpr Colour kLow{0.05, 0.45, 0.2};
// Indexed modulo its length, so a fifth series takes the first colour again; the legend uses the
// same index to match the curves.
constexpr Colour kSeries[] = {
    {0.1, 0.25, 0.6}, {0.45, 0.45, 0.45}, {0.85, 0.45, 0.05}, {0.5, 0.2, 0.6}};
constexpr const char* kFont = "sans-serif";

void setColour(cairo_t* cr, Colour c) {
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

// Cairo delivers its output in pieces, so each is appended. The closure must be the std::string
// given when the stream was set up.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Works byte by byte, so UTF-8 sequences pass through unchanged: none of their bytes equals one of
// these ASCII characters. An entity already in the text is escaped again: "&lt;" becomes
// "&amp;lt;".
std::string xmlEscaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A picture being drawn: an image surface for PNG, an SVG surface writing into bytes.
class Canvas {
 public:
  // The SVG surface keeps the address of bytes and writes there until it is finished, so the
  // string must outlive the canvas. Creation is not checked here: Cairo returns an object in an
  // error state rather than null, and finish reports it.
  Canvas(int width, int height, bool svg, std::string& bytes) : svg_(svg), bytes_(bytes) {
    surface_ = svg ? cairo_svg_surface_create_for_stream(appendBytes, &bytes, width, height)
                   : cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cr_ = cairo_create(surface_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
    // Paints the paper white: a new RGB24 image is black and a new SVG has no background.
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
    cairo_select_font_face(cr_, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  }
  ~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  // A copy would release the same surface and context a second time.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  cairo_t* cr() const { return cr_; }

  // The picture's bytes; false with the reason in error. title becomes the SVG's <title>:
  // Cairo draws text as glyph outlines, which no reader of the file can search.
  bool finish(const std::string& title, std::string& error) {
    // Cairo keeps the first error of a context and ignores later drawing on it, so this one check
    // covers the drawing helpers, which test nothing themselves.
    cairo_status_t status = cairo_status(cr_);
    if (status == CAIRO_STATUS_SUCCESS) {
      if (svg_) {
        // The closing part of the SVG is written only when the surface is finished, and nothing
        // can be drawn on it afterwards; the status is therefore read after this call.
        cairo_surface_finish(surface_);
        status = cairo_surface_status(surface_);
      } else {
        cairo_surface_flush(surface_);
        status = cairo_surface_write_to_png_stream(surface_, appendBytes, &bytes_);
      }
    }
    if (status != CAIRO_STATUS_SUCCESS) {
      error = std::string("Cairo: ") + cairo_status_to_string(status);
      // Part of the picture may already have been written, so a failure leaves an empty string,
      // not a truncated file.
      bytes_.clear();
      return false;
    }
    if (svg_) {
      // Looks for the end of the opening svg tag to make the title its first child. If the tag is
      // not found, the bytes stay as they are and the call still succeeds.
      const size_t open = bytes_.find("<svg");
      const size_t end = open == std::string::npos ? open : bytes_.find('>', open);
      if (end != std::string::npos)
        bytes_.insert(end + 1, "\n<title>" + xmlEscaped(title) + "</title>");
    }
    return true;
  }

 private:
  bool svg_;
  // The caller's string, not owned; the surface and context below are owned and released by the
  // destructor.
  std::string& bytes_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// Gives the advance, not the inked width, so spaces at the ends count. It measures in the face
// currently selected and leaves the font size set in the context.
double textWidth(cairo_t* cr, const std::string& text, double size) {
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  return e.x_advance;
}

// Text at (x, y): align 0 left, 0.5 centred, 1 right of x; y is the baseline.
void drawText(cairo_t* cr, const std::string& text, double x, double y, double size, Colour c,
              double align = 0, bool bold = false) {
  // The face is chosen before measuring, since textWidth uses the current one, and the normal face
  // is put back at the end so that later measurements do not come out bold. With align 1, x 76 and
  // a width of 20, the text starts at 56.
  cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  const double w = textWidth(cr, text, size);
  setColour(cr, c);
  cairo_move_to(cr, x - align * w, y);
  cairo_show_text(cr, text.c_str());
  cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
}

std::string numberText(double v, double step) {
  int decimals = 0;
  while (decimals < 6 && std::fabs(step * std::pow(10.0, decimals) -
                                   std::round(step * std::pow(10.0, decimals))) > 1e-6)
    ++decimals;
  // Adding up steps leaves tiny remainders near zero; without this, -1e-17 at a step of 0.1 would
  // print as "-0.0".
  if (std::fabs(v) < step * 1e-6) v = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// The plot area and its mapping.
struct Frame {
  // Pixel edges, with y growing downwards, so bottom is the larger number. On a logarithmic chart
  // vLow and vHigh hold powers of ten, not amplitudes.
  double left, top, right, bottom;
  double xLow, xHigh, vLow, vHigh;
  // Neither mapping clamps: values outside the range land outside the frame and are left to the
  // clip. The range must not be empty, as both divide by it.
  double x(double t) const { return left + (t - xLow) / (xHigh - xLow) * (right - left); }
  // Turned over so that vLow falls on bottom: with top 52, bottom 452 and a range of 0 to 10, the
  // value 2.5 lands at 452 - 0.25 * 400 = 352.
  double y(double v) const { return bottom - (v - vLow) / (vHigh - vLow) * (bottom - top); }
};

void line(cairo_t* cr, double x0, double y0, double x1, double y1, Colour c, double width) {
  setColour(cr, c);
  cairo_set_line_width(cr, width);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

// Value ticks of the frame's range: horizontal grid lines and their labels at the left.
void drawValueAxis(cairo_t* cr, const Frame& f, double step, const std::string& label,
                   bool logScale) {
  // Starts at the first multiple of step not below vLow: for -0.3 and a step of 0.2 that is -0.2.
  // The 1e-9 margins keep a tick lying exactly on either end despite rounding. The step must be
  // above 0 or the loop would not end.
  for (double v = std::ceil(f.vLow / step - 1e-9) * step; v <= f.vHigh + step * 1e-9; v += step) {
    // A line one pixel wide centred on a half coordinate fills exactly one row of pixels; on a
    // whole one it would blur over two.
    const double y = std::round(f.y(v)) + 0.5;
    line(cr, f.left, y, f.right, y, kGrid, 1);
    line(cr, f.left - 5, y, f.left, y, kAxis, 1);
    // On a log axis v is an exponent, and below 1 the value itself sets the decimals: -2 is
    // labelled "0.01", 2 is labelled "100".
    const std::string text = logScale
                                 ? numberText(std::pow(10.0, v), std::min(1.0, std::pow(10.0, v)))
                                 : numberText(v, step);
    drawText(cr, text, f.left - 8, y + 4, 12, kText, 1);
  }
  // Moving the origin first and then turning it makes the label read upwards around the middle of
  // the frame's height; the restore undoes both for later drawing.
  cairo_save(cr);
  cairo_move_to(cr, 0, 0);
  cairo_translate(cr, 20, (f.top + f.bottom) / 2);
  cairo_rotate(cr, -M_PI / 2);
  drawText(cr, label, 0, 0, 13, kText, 0.5);
  cairo_restore(cr);
}

void drawFrameBox(cairo_t* cr, const Frame& f) {
  setColour(cr, kAxis);
  cairo_set_line_width(cr, 1);
  // Edges are rounded before the half pixel is added, as for the grid lines, so a grid line on an
  // edge falls on the same pixels as the box.
  cairo_rectangle(cr, std::round(f.left) + 0.5, std::round(f.top) + 0.5,
                  std::round(f.right) - std::round(f.left),
                  std::round(f.bottom) - std::round(f.top));
  cairo_stroke(cr);
}

// The series' points as a path, at most a few points per pixel column: each column's
// first, lowest, highest and last point, in time order.
void seriesPath(cairo_t* cr, const Frame& f, const std::vector<PlotPoint>& points) {
  // False means the next finite point starts a new piece of the path, so missing values leave a
  // gap instead of being bridged. The path is only built here; the caller strokes it.
  bool started = false;
  auto to = [&](const PlotPoint& p) {
    if (!std::isfinite(p.value) || !std::isfinite(p.time)) {
      started = false;
      return;
    }
    if (started)
      cairo_line_to(cr, f.x(p.time), f.y(p.value));
    else
      cairo_move_to(cr, f.x(p.time), f.y(p.value));
    started = true;
  };
  const double columns = f.right - f.left;
  // Up to four points per pixel column are drawn as they are: a picture 800 wide has 692 columns,
  // so thinning begins above 2768 points.
  if (points.size() <= static_cast<size_t>(columns * 4)) {
    for (const PlotPoint& p : points) to(p);
    return;
  }
  size_t k = 0;
  while (k < points.size()) {
    // A run of neighbouring points with the same whole pixel x forms one column, which relies on
    // the points being in time order.
    const long column = std::lround(std::floor(f.x(points[k].time)));
    size_t end = k;
    size_t low = k, high = k;
    bool gap = false;
    while (end < points.size() && std::lround(std::floor(f.x(points[end].time))) == column) {
      if (!std::isfinite(points[end].value))
        gap = true;
      else {
        if (!std::isfinite(points[low].value) || points[end].value < points[low].value) low = end;
        if (!std::isfinite(points[high].value) || points[end].value > points[high].value)
          high = end;
      }
      ++end;
    }
    // A column holding a missing value is passed on whole, so that the break in the line is kept.
    if (gap) {
      for (size_t j = k; j < end; ++j) to(points[j]);
    } else {
      to(points[k]);
      // Ordering the two by index keeps them in time order. If points 10 to 19 share a column,
      // with the highest at 12 and the lowest at 17, the path goes 10, 12, 17, 19. A point that
      // plays two parts is merely repeated.
      to(points[std::min(low, high)]);
      to(points[std::max(low, high)]);
      to(points[end - 1]);
    }
    k = end;
  }
}

// A rectangle in pixels, y0 being the upper edge. Boxes need a gap of 3 pixels sideways but may
// touch vertically: one ending at x 100 overlaps one starting at 102, not one starting at 103.
struct Box {
  double x0, y0, x1, y1;
  bool overlaps(const Box& o) const {
    return x0 < o.x1 + 3 && o.x0 < x1 + 3 && y0 < o.y1 && o.y0 < y1;
  }
};

constexpr double kLabelSize = 11, kLabelLine = 13;

// The marker is held as an index into plot.markers, so it stays right while labels are filtered,
// copied and sorted.
struct MarkerLabel {
  size_t marker;
  std::string time, value;
  Box box;
};

MarkerLabel markerLabel(cairo_t* cr, const Frame& f, const CurvePlot& plot, size_t k,
                        const UtcOffsetFunction& offset) {
  const PlotMarker& m = plot.markers[k];
  // The offset is asked for at the marker's own instant, so a curve that crosses a clock change
  // shows the right local time on both sides.
  MarkerLabel l{k,
                clockText(m.time + offset(m.time)),
                numberText(m.value, 0.01) + (plot.valueUnits.empty() ? "" : " " + plot.valueUnits),
                {}};
  const double w = std::max(textWidth(cr, l.time, kLabelSize), textWidth(cr, l.value, kLabelSize));
  const double x = f.x(m.time), y = f.y(m.value);
  const double h = 2 * kLabelLine;
  // The box starts 7 pixels from the point, where the base of drawMarker's triangle ends. For a
  // point at y 200 and a height of 26, a high's label spans 167 to 193 and a low's 207 to 233.
  l.box = m.high ? Box{x - w / 2, y - 7 - h, x + w / 2, y - 7}
                 : Box{x - w / 2, y + 7, x + w / 2, y + 7 + h};
  return l;
}

// Sorting by left edge lets the inner loop stop at the first box out of reach. Its 3 pixels must
// match the gap in Box::overlaps, or close pairs would be missed. An empty list has no overlap.
bool anyOverlap(const std::vector<MarkerLabel>& labels) {
  std::vector<const MarkerLabel*> sorted;
  for (const MarkerLabel& l : labels) sorted.push_back(&l);
  std::sort(sorted.begin(), sorted.end(),
            [](const MarkerLabel* a, const MarkerLabel* b) { return a->box.x0 < b->box.x0; });
  for (size_t a = 0; a < sorted.size(); ++a)
    for (size_t b = a + 1; b < sorted.size() && sorted[b]->box.x0 < sorted[a]->box.x1 + 3; ++b)
      if (sorted[a]->box.overlaps(sorted[b]->box)) return true;
  return false;
}

// The markers that get a label: all where they fit; else each local day's highest high and
// lowest low where those fit, else those of 2 days, a week, ... a year; else as many of a
// year's as fit, the farthest from the mean first.
std::vector<MarkerLabel> chooseLabels(cairo_t* cr, const Frame& f, const CurvePlot& plot,
                                      const UtcOffsetFunction& offset) {
  std::vector<MarkerLabel> all;
  for (size_t k = 0; k < plot.markers.size(); ++k)
    if (std::isfinite(plot.markers[k].time) && std::isfinite(plot.markers[k].value))
      all.push_back(markerLabel(cr, f, plot, k, offset));
  auto inside = [&](const MarkerLabel& l) {
    return l.box.x0 >= f.left && l.box.x1 <= f.right && l.box.y0 >= f.top && l.box.y1 <= f.bottom;
  };
  // Drawing is clipped to the frame, so labels that would be cut are dropped first. They then
  // cannot stand for their period, and the next extreme that fits takes over.
  std::erase_if(all, [&](const MarkerLabel& l) { return !inside(l); });
  if (!anyOverlap(all)) return all;
  // Each period's highest high and lowest low, periods of a local day and then longer.
  std::vector<MarkerLabel> chosen;
  // Each pass starts again from all the labels, not from the previous choice. Periods are counted
  // from 1970-01-01 in local days, not from calendar weeks or months: day 20000 falls in 7-day
  // period 2857.
  for (double days : {1.0, 2.0, 7.0, 14.0, 30.44, 91.3, 365.25}) {
    std::map<std::pair<long long, bool>, size_t> extremeOf;
    for (size_t k = 0; k < all.size(); ++k) {
      const PlotMarker& m = plot.markers[all[k].marker];
      const double localDay = std::floor((m.time + offset(m.time)) / 86400.0);
      const auto period = static_cast<long long>(std::floor(localDay / days));
      // Highs and lows of a period are kept apart by the key. The first one seen holds the place
      // until a strictly more extreme one comes, so equal values keep the earlier marker.
      auto [it, fresh] = extremeOf.try_emplace({period, m.high}, k);
      const PlotMarker& held = plot.markers[all[it->second].marker];
      if (!fresh && (m.high ? m.value > held.value : m.value < held.value)) it->second = k;
    }
    chosen.clear();
    for (const auto& [key, k] : extremeOf) chosen.push_back(all[k]);
    if (!anyOverlap(chosen)) return chosen;
  }
  double mean = 0;
  for (const PlotMarker& m : plot.markers)
    mean += m.value / static_cast<double>(plot.markers.size());
  // Here chosen still holds the extremes of the longest period. Distance from the mean ranks highs
  // and lows on one scale.
  std::sort(chosen.begin(), chosen.end(), [&](const MarkerLabel& a, const MarkerLabel& b) {
    return std::fabs(plot.markers[a.marker].value - mean) >
           std::fabs(plot.markers[b.marker].value - mean);
  });
  // Each label is kept only if clear of those already placed, so the order of the sort decides who
  // wins. The result is in that order, not in time order.
  std::vector<MarkerLabel> placed;
  for (const MarkerLabel& l : chosen)
    if (std::none_of(placed.begin(), placed.end(),
                     [&](const MarkerLabel& p) { return p.box.overlaps(l.box); }))
      placed.push_back(l);
  return placed;
}

void drawMarker(cairo_t* cr, const Frame& f, const PlotMarker& m) {
  const double x = f.x(m.time), y = f.y(m.value);
  setColour(cr, m.high ? kHigh : kLow);
  // A triangle over a high pointing down at it, under a low pointing up.
  const double s = m.high ? -1 : 1;
  // The tip stands one pixel off the point and the base seven; s puts them above a high, since y
  // grows downwards.
  cairo_move_to(cr, x, y + s * 1);
  cairo_line_to(cr, x - 4, y + s * 7);
  cairo_line_to(cr, x + 4, y + s * 7);
  cairo_close_path(cr);
  // Filling also empties the path; otherwise the arc would be joined to the triangle by a line.
  cairo_fill(cr);
  cairo_arc(cr, x, y, 2.2, 0, 2 * M_PI);
  cairo_fill(cr);
}

void drawLegend(cairo_t* cr, const Frame& f, const std::vector<PlotSeries>& series) {
  double w = 0;
  for (const PlotSeries& s : series) w = std::max(w, textWidth(cr, s.label, 12));
  // The text starts 40 pixels in, past the colour sample, and 10 remain at its right. Two series
  // give a height of 8 + 36 = 44.
  const double boxW = w + 50, boxH = 8 + 18 * static_cast<double>(series.size());
  const double x0 = f.right - boxW - 10, y0 = f.top + 10;
  cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
  cairo_rectangle(cr, x0, y0, boxW, boxH);
  // Keeps the rectangle as the path so that the border can be stroked from it.
  cairo_fill_preserve(cr);
  setColour(cr, kGrid);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  for (size_t k = 0; k < series.size(); ++k) {
    const double y = y0 + 4 + 18 * static_cast<double>(k) + 9;
    line(cr, x0 + 8, y, x0 + 32, y, kSeries[k % std::size(kSeries)], 2);
    drawText(cr, series[k].label, x0 + 40, y + 4, 12, kText);
  }
}

bool renderCurve(const CurvePlot& plot, bool svg, std::string& bytes, PlotLayout& layout,
                 std::string& error) {
  // Without an offset function the times are shown in UTC, and the helpers can call it without
  // testing for an empty one.
  const UtcOffsetFunction offset =
      plot.utcOffset ? plot.utcOffset : UtcOffsetFunction([](double) { return 0.0; });
  double tLow = INFINITY, tHigh = -INFINITY, vLow = INFINITY, vHigh = -INFINITY;
  for (const PlotSeries& s : plot.series)
    for (const PlotPoint& p : s.points)
      if (std::isfinite(p.time) && std::isfinite(p.value)) {
        tLow = std::min(tLow, p.time), tHigh = std::max(tHigh, p.time);
        vLow = std::min(vLow, p.value), vHigh = std::max(vHigh, p.value);
      }
  // The range starts inverted, so this also catches a curve with no finite point. A single time
  // would make Frame::x divide by 0.
  if (!(tHigh > tLow)) {
    error = "the curve has no two points at different times to draw";
    return false;
  }
  // A flat curve is given a range of its own, or Frame::y would divide by 0: a constant 3 is drawn
  // on an axis from 2 to 4 before the label room is added.
  if (vHigh - vLow < 1e-9 * std::max(1.0, std::fabs(vHigh))) vLow -= 1, vHigh += 1;

  // Created only after the checks, so a refused curve leaves bytes untouched.
  Canvas canvas(plot.width, plot.height, svg, bytes);
  cairo_t* cr = canvas.cr();
  Frame f{84,
          52,
          static_cast<double>(plot.width) - 24,
          static_cast<double>(plot.height) - 62,
          tLow,
          tHigh,
          vLow,
          vHigh};
  // Room above the highs and below the lows for their labels.
  const double room = plot.markers.empty() ? 10 : 2 * kLabelLine + 14;
  const double plotPixels = f.bottom - f.top;
  // The values are scaled to the height that remains between the two rooms. With 400 pixels, a
  // room of 40 and values from 0 to 3.2, a pixel is worth 0.01 and the axis runs from -0.4 to 3.6.
  // A low picture goes without the rooms, which would take half its height or more.
  if (plotPixels > 4 * room) {
    const double perPixel = (vHigh - vLow) / (plotPixels - 2 * room);
    f.vLow = vLow - room * perPixel, f.vHigh = vHigh + room * perPixel;
  }
  // Computed from the widened range, aiming at a value line about every 60 pixels.
  const double step = niceStep(f.vHigh - f.vLow, std::max(2, static_cast<int>(plotPixels / 60)));

  // Grid: time lines first, then values.
  std::vector<double> minor;
  const std::vector<TimeTick> ticks = timeTicks(
      tLow, tHigh, f.right - f.left, offset,
      [&](const std::string& s) { return textWidth(cr, s, 12); }, minor);
  // Painted before the ticks' own lines, so that the darker ones lie on top.
  for (double t : minor) {
    const double x = std::round(f.x(t)) + 0.5;
    line(cr, x, f.top, x, f.bottom, kMinorGrid, 1);
  }
  for (const TimeTick& t : ticks) {
    const double x = std::round(f.x(t.time)) + 0.5;
    line(cr, x, f.top, x, f.bottom, kGrid, 1);
    line(cr, x, f.bottom, x, f.bottom + 5, kAxis, 1);
    drawText(cr, t.label, x, f.bottom + 18, 12, kText, 0.5);
    // The date under its tick, kept inside the picture at the right.
    if (!t.below.empty())
      drawText(cr, t.below, x, f.bottom + 34, 12, kText,
               x + textWidth(cr, t.below, 12) > plot.width - 4 ? 1 : 0);
  }
  drawValueAxis(cr, f, step, plot.valueLabel, false);
  drawText(cr, plot.timeLabel, f.right, static_cast<double>(plot.height) - 8, 13, kText, 1);

  cairo_save(cr);
  // Curves, markers and labels are cut at the frame. The clip is lifted before the box is drawn,
  // or half of its border could be lost.
  cairo_rectangle(cr, f.left, f.top, f.right - f.left, f.bottom - f.top);
  cairo_clip(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The first series over the others.
  for (size_t k = plot.series.size(); k-- > 0;) {
    seriesPath(cr, f, plot.series[k].points);
    setColour(cr, kSeries[k % std::size(kSeries)]);
    cairo_set_line_width(cr, k == 0 ? 1.6 : 1.2);
    cairo_stroke(cr);
  }
  // Chosen before any marker is drawn, because a crowded plot draws only the markers that have a
  // label.
  std::vector<MarkerLabel> labels = chooseLabels(cr, f, plot, offset);
  // Every marker where they stand apart; at a span too long for that, the labelled ones.
  const bool allMarkers =
      plot.markers.size() < 2 || (f.right - f.left) / static_cast<double>(plot.markers.size()) >= 4;
  // Four pixels per marker are enough: with 692 columns, up to 173 markers are all drawn.
  if (allMarkers) {
    for (const PlotMarker& m : plot.markers)
      if (std::isfinite(m.time) && std::isfinite(m.value)) drawMarker(cr, f, m);
  } else {
    for (const MarkerLabel& l : labels) drawMarker(cr, f, plot.markers[l.marker]);
  }
  // Drawn after all the markers, so that a neighbour's triangle cannot cover the text; the
  // translucent white behind it keeps it readable over the curve.
  for (const MarkerLabel& l : labels) {
    const PlotMarker& m = plot.markers[l.marker];
    const double cx = (l.box.x0 + l.box.x1) / 2;
    cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
    cairo_rectangle(cr, l.box.x0 - 1, l.box.y0, l.box.x1 - l.box.x0 + 2, l.box.y1 - l.box.y0);
    cairo_fill(cr);
    const Colour c = m.high ? kHigh : kLow;
    drawText(cr, l.time, cx, l.box.y0 + kLabelLine - 3, kLabelSize, c, 0.5, true);
    drawText(cr, l.value, cx, l.box.y0 + 2 * kLabelLine - 3, kLabelSize, c, 0.5);
  }
  cairo_restore(cr);
  drawFrameBox(cr, f);
  if (plot.series.size() > 1) drawLegend(cr, f, plot.series);
  drawText(cr, plot.title, f.left, 32, 18, kText, 0, true);

  // Tells the caller where the plot area lies and which range it spans, label room included. It is
  // set even if finish then fails.
  layout = {f.left, f.top, f.right, f.bottom, f.xLow, f.xHigh, f.vLow, f.vHigh};
  return canvas.finish(plot.title, error);
}

bool renderAmplitudes(const AmplitudePlot& plot, bool svg, std::string& bytes, PlotLayout& layout,
                      std::string& error) {
  double fHigh = 0, aHigh = 0, aLow = INFINITY;
  size_t drawn = 0;
  for (const AmplitudeBar& b : plot.bars) {
    // The drawing loop below repeats this test; the two must agree, or a bar could be drawn that
    // the axes were not sized for. The frequency axis starts at 0, so negative ones are left out.
    if (!std::isfinite(b.frequency) || !std::isfinite(b.amplitude) || b.frequency < 0) continue;
    ++drawn;
    fHigh = std::max(fHigh, b.frequency);
    // A half width that is not finite counts as no error bar, and its sign is ignored.
    const double half = std::isfinite(b.halfWidth) ? std::fabs(b.halfWidth) : 0;
    aHigh = std::max(aHigh, b.amplitude + half);
    // The log axis down to the lower ends of the error bars that stay above 0.
    if (b.amplitude > 0)
      aLow = std::min(aLow, b.amplitude - half > 0 ? b.amplitude - half : b.amplitude);
  }
  if (drawn == 0) {
    error = "the chart has no amplitude to draw";
    return false;
  }
  if (plot.logScale && !(aHigh > 0)) {
    error = "a logarithmic chart needs an amplitude above 0";
    return false;
  }
  // With only zeros to show, a range of 1 keeps the steps above 0.
  if (!(fHigh > 0)) fHigh = 1;
  if (!(aHigh > 0)) aHigh = 1;

  Canvas canvas(plot.width, plot.height, svg, bytes);
  cairo_t* cr = canvas.cr();
  // The value range is set below, according to the scale. The frequency axis runs a little past
  // the last bar: 30 gives 31.7.
  Frame f{84,
          52,
          static_cast<double>(plot.width) - 24,
          static_cast<double>(plot.height) - 62,
          0,
          fHigh * 1.04 + 0.5,
          0,
          0};
  double valueStep;
  if (plot.logScale) {
    // Leaves at least 0.15 of a decade above the top: 50 ends the axis at 100, while 80 already
    // needs 1000.
    f.vHigh = std::ceil(std::log10(aHigh) + 0.15);
    // aLow is still infinite if only an error bar reaches above 0; aHigh then stands in for it.
    f.vLow = std::floor(std::log10(std::min(aLow, aHigh)));
    if (f.vHigh - f.vLow < 1) f.vLow = f.vHigh - 1;
    // At most eight decades are shown, so one minute amplitude cannot flatten the rest: with the
    // top at 2, a low end of -9 is raised to -6.
    f.vLow = std::max(f.vLow, f.vHigh - 8);
    valueStep = 1;
  } else {
    valueStep = niceStep(aHigh * 1.08, 6);
    // Rounds the top up to a whole step so that the axis ends on a tick: at a step of 2, a largest
    // value of 10 gives 10.8 and then 12.
    f.vHigh = std::ceil(aHigh * 1.08 / valueStep) * valueStep;
    f.vLow = 0;
  }
  const double xStep =
      niceStep(f.xHigh - f.xLow, std::max(2, static_cast<int>((f.right - f.left) / 90)));
  for (double x = 0; x <= f.xHigh + 1e-9; x += xStep) {
    const double px = std::round(f.x(x)) + 0.5;
    line(cr, px, f.top, px, f.bottom, kGrid, 1);
    line(cr, px, f.bottom, px, f.bottom + 5, kAxis, 1);
    drawText(cr, numberText(x, xStep), px, f.bottom + 18, 12, kText, 0.5);
  }
  drawValueAxis(cr, f, valueStep, plot.valueLabel, plot.logScale);
  drawText(cr, "Frequency (degrees per hour)", f.right, static_cast<double>(plot.height) - 20, 13,
           kText, 1);

  // On a log axis, 0 and negative values have no logarithm and go to the bottom, as do those below
  // the shown decades. An error bar whose lower end is not above 0 thus runs down to the axis.
  auto valueY = [&](double a) {
    if (!plot.logScale) return f.y(a);
    return a > 0 ? f.y(std::max(f.vLow, std::log10(a))) : f.bottom;
  };
  cairo_save(cr);
  cairo_rectangle(cr, f.left, f.top, f.right - f.left, f.bottom - f.top);
  cairo_clip(cr);
  // Holds only the bars that were drawn, so the names below need no second test of the data.
  std::vector<size_t> order;
  for (size_t k = 0; k < plot.bars.size(); ++k) {
    const AmplitudeBar& b = plot.bars[k];
    if (!std::isfinite(b.frequency) || !std::isfinite(b.amplitude) || b.frequency < 0) continue;
    order.push_back(k);
    const double x = f.x(b.frequency);
    line(cr, x, f.bottom, x, valueY(b.amplitude), kSeries[0], 3);
    const double half = std::isfinite(b.halfWidth) ? std::fabs(b.halfWidth) : 0;
    if (half > 0) {
      const double y0 = valueY(b.amplitude - half), y1 = valueY(b.amplitude + half);
      line(cr, x, y0, x, y1, kHigh, 1.2);
      line(cr, x - 4, y0, x + 4, y0, kHigh, 1.2);
      line(cr, x - 4, y1, x + 4, y1, kHigh, 1.2);
    }
    setColour(cr, kSeries[0]);
    cairo_arc(cr, x, valueY(b.amplitude), 2.5, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  // Names above the bars, the largest first, those that would overlap a placed one left out.
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return plot.bars[a].amplitude > plot.bars[b].amplitude; });
  std::vector<Box> placed;
  for (size_t k : order) {
    const AmplitudeBar& b = plot.bars[k];
    const double half = std::isfinite(b.halfWidth) ? std::fabs(b.halfWidth) : 0;
    // The smaller y is the higher point, so the name clears the error bar as well as the bar.
    const double x = f.x(b.frequency),
                 top = std::min(valueY(b.amplitude + half), valueY(b.amplitude));
    const double w = textWidth(cr, b.name, 11);
    const Box box{x - w / 2, top - 18, x + w / 2, top - 5};
    // A name that would stick out at the top is dropped rather than moved, and takes no room from
    // smaller bars.
    if (box.y0 < f.top) continue;
    if (std::any_of(placed.begin(), placed.end(), [&](const Box& p) { return p.overlaps(box); }))
      continue;
    placed.push_back(box);
    drawText(cr, b.name, x, top - 7, 11, kText, 0.5);
  }
  cairo_restore(cr);
  drawFrameBox(cr, f);
  drawText(cr, plot.title, f.left, 32, 18, kText, 0, true);
  // On a logarithmic chart the value range handed back is in powers of ten.
  layout = {f.left, f.top, f.right, f.bottom, f.xLow, f.xHigh, f.vLow, f.vHigh};
  return canvas.finish(plot.title, error);
}

}  // namespace

}  // namespace pc::plots

// C linkage keeps the name unmangled, so it can be looked up in the shared library as written. The
// parameters are still C++ types, so the caller must be built with the same definitions of them.
extern "C" __attribute__((visibility("default"))) bool suiteRenderCurveV1(const pc::CurvePlot& plot,
                                                                          bool svg,
                                                                          std::string& bytes,
                                                                          pc::PlotLayout& layout,
                                                                          std::string& error) {
  return pc::plots::renderCurve(plot, svg, bytes, layout, error);
}

// Exported in the same way as the curve's function; false comes with the reason in error.
extern "C" __attribute__((visibility("default"))) bool suiteRenderAmplitudesV1(
    const pc::AmplitudePlot& plot, bool svg, std::string& bytes, pc::PlotLayout& layout,
    std::string& error) {
  return pc::plots::renderAmplitudes(plot, svg, bytes, layout, error);
}
