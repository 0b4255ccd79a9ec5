// Plots drawn with Cairo as PNG or SVG files: a curve of values against time (series of
// points, marked highs and lows, date and value axes, grid, title, legend) and a stick
// chart of amplitudes by frequency with error bars. Cairo is in the plots module (plots.so),
// opened when the first plot is drawn.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pc {

// A point of a series: time as Unix seconds (UTC), value in the plot's units.
struct PlotPoint {
  double time = 0, value = 0;
};

struct PlotSeries {
  std::string label;  // shown in the legend when the plot has more than one series
  std::vector<PlotPoint> points;
};

// A marked high or low of the first series, labelled with its local time (hh:mm) and value.
struct PlotMarker {
  double time = 0, value = 0;
  bool high = true;
};

// Seconds east of UTC of the labels' time zone at a UTC instant (Unix seconds).
using UtcOffsetFunction = std::function<double(double utcSeconds)>;

struct CurvePlot {
  std::string title;       // e.g. the station's name and the datum
  std::string valueLabel;  // the value axis, e.g. "Height above MLLW (m)"
  std::string valueUnits;  // after the markers' values, e.g. "m"
  std::string timeLabel;   // the time axis, e.g. "Time (Europe/Paris)"
  // The first series is the curve the markers belong to; others are drawn beside it.
  std::vector<PlotSeries> series;
  std::vector<PlotMarker> markers;
  // The time zone of the axis and of the markers' labels; empty: UTC.
  UtcOffsetFunction utcOffset;
  int width = 1600, height = 600;
};

// One constituent of an amplitude chart: frequency in degrees per hour, amplitude and the
// half-width of its confidence interval in the chart's units.
struct AmplitudeBar {
  std::string name;
  double frequency = 0, amplitude = 0, halfWidth = 0;
};

struct AmplitudePlot {
  std::string title;
  std::string valueLabel;  // e.g. "Amplitude (m)"
  std::vector<AmplitudeBar> bars;
  bool logScale = false;  // amplitudes on a logarithmic axis
  int width = 1600, height = 600;
};

// Where the data lie in the picture: the plot area in pixels (x to the right, y down) and
// the time (Unix seconds; frequency for an amplitude chart) and value ranges it spans;
// for a logarithmic axis, valueLow and valueHigh are the decimal logarithms.
struct PlotLayout {
  double left = 0, top = 0, right = 0, bottom = 0;
  double xLow = 0, xHigh = 0, valueLow = 0, valueHigh = 0;
};

// Whether path names a plot file: a .png or a .svg file by its extension (any letter
// case). False with the reason in words.
bool checkPlotFileName(const std::string& path, std::string& reason);

// The plot as the bytes of the PNG or SVG file that path names by its extension, for an
// output of the caller's (the batch commands write it beside their output). False with the
// reason in words (the path named) when it cannot be drawn. layout, when given, receives
// where the data lie.
bool renderCurve(const CurvePlot& plot, const std::string& path, std::string& bytes,
                 std::string& reason, PlotLayout* layout = nullptr);
bool renderAmplitudes(const AmplitudePlot& plot, const std::string& path, std::string& bytes,
                      std::string& reason, PlotLayout* layout = nullptr);

// Draw the plot into path, a PNG or SVG file by its extension (.png, .svg), written whole
// or not at all. False with the reason in words (the path named), and no file written,
// when the plot cannot be drawn or written. layout, when given, receives where the data lie.
bool drawCurve(const CurvePlot& plot, const std::string& path, std::string& reason,
               PlotLayout* layout = nullptr);
bool drawAmplitudes(const AmplitudePlot& plot, const std::string& path, std::string& reason,
                    PlotLayout* layout = nullptr);

}  // namespace pc
