/*
 * Fits tidal constituents to a record of heights, or of east and north velocities, and writes the
 * result as CSV, JSON or text. runAnalysisCommand picks out the valueless flags, lets readRequest
 * turn the option map into one Request, prepares the outputs and loads the constituent model.
 * Heights then go through analyse, a finiteness check, a formatter and, if asked, drawPlots;
 * velocities take the parallel route of runCurrentAnalysis. Input and analysis failures reach
 * runAnalysisCommand as exceptions, output failures as false with a reason. The output text is
 * complete, and plots are attached, before commit is called.
 */
#include "batch/analysis_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/batch_common.h"
#include "batch/batch_options.h"
#include "batch/batch_output.h"
#include "batch/constituent_columns.h"
#include "batch/core_errors.h"
#include "batch/data_halt.h"
#include "batch/observations.h"
#include "batch/pc_data_files.h"
#include "batch/times.h"
#include "batch/units_option.h"
#include "helixor/core/analysis/analysis.h"
#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/prediction/prediction.h"
#include "helixor/core/usecases/record_analysis.h"
#include "platform/exit_status.h"
#include "platform/pc_error.h"
#include "platform/plots.h"

using lib::JsonWriter;
using lib::shortestNumber;

namespace batch {

namespace {

using UsageError = lib::BatchUsageError;
using Values = std::map<std::string, std::string>;

// The record cannot be analysed (too short, constituents it cannot separate, ...).
struct AnalysisFailure {
  // Reaches the user as it stands, after the program name. It therefore names its own source, as
  // in "gauge.csv: the record spans no time".
  std::string message;
};

// At most this many points of each series in the plot: a longer record is thinned evenly.
constexpr size_t kPlotPoints = 20000;
// Instants whose V0 + u and f are held at once when the fit is evaluated for the plot.
constexpr size_t kInstantsPerPass = 4096;

// An absent option reads as an empty string. readRequest refuses empty values before it calls
// this, so to the callers empty can only mean "not given".
std::string optional(const Values& v, const std::string& option) {
  auto it = v.find(option);
  return it == v.end() ? "" : it->second;
}

// Tests for absence only. An empty value has already been refused at the top of readRequest.
std::string required(const Values& v, const std::string& option) {
  auto it = v.find(option);
  if (it == v.end()) throw UsageError{option + " is required"};
  return it->second;
}

// --nodal, satellites by default.
tide::Nodal conventionOf(const std::string& text) {
  // Empty text means the option was absent and gives the same convention as the default in
  // Request.
  return text.empty() ? tide::Nodal::satellites : nodalOf(text);
}

// The command line in checked form. The raw texts stay in values because some are read again
// later: --output by runAnalysisCommand, --longitude by the JSON writers.
struct Request {
  std::string program;
  Values values;
  // Set by runAnalysisCommand while it scans the arguments, before values is filled, so
  // readRequest must leave both alone.
  bool infer = false, trend = false;
  Format format = Format::csv;
  std::string dataDirectory;
  std::string observations;  // a path, or "-" for standard input
  std::string source;        // what messages call it
  ObservationsOptions read;
  tide::Nodal nodal = tide::Nodal::satellites;
  double latitude = 0;
  // Needed separation of two speeds, in cycles over the record. With 1 and a record of 720 hours
  // that is 360 / 720 = 0.5 degrees per hour, before the 5 % tolerance that the help describes.
  double rayleigh = 1;
  std::string constituents = "auto";
  // The default of a height record. readRequest changes it to m/s once velocity columns are given,
  // and --units overrides either.
  std::string name, units = "m";
  std::string plot;
  // A velocity record: its east and north columns (both, or neither for heights).
  std::string uColumn, vColumn;
  // Testing one column is enough, because readRequest accepts the two column options only as a
  // pair and refuses empty values. Until it has stored them this answers false, so checks that use
  // it must come after that step.
  bool current() const { return !uColumn.empty(); }
};

// Checks and converts the option texts into the fields of r, throwing UsageError at the first
// fault. The order counts: empty values go first, the nodal convention comes before the latitude
// it governs, and the velocity columns come before the units. It opens no file, so a bad command
// line is reported before any data is read.
void readRequest(Request& r) {
  Values& v = r.values;
  // Refusing empty values here lets the rest of the code treat an empty string as "option absent".
  for (const auto& [name, value] : v)
    if (value.empty()) throw UsageError{name + " needs a value"};
  r.format = formatOf(v);
  r.observations = required(v, "--observations");
  r.source = r.observations == "-" ? "standard input" : r.observations;
  r.nodal = conventionOf(optional(v, "--nodal"));
  const std::string latitude = required(v, "--latitude");
  // The satellites convention uses the latitude in its factors, so latitudeOption applies its own
  // checks (the help rules out 0 there). For the other conventions a plain number from -90 to 90
  // will do, 0 included.
  if (r.nodal == tide::Nodal::satellites) {
    r.latitude = latitudeOption(latitude).degrees;
  } else if (!numberOf(latitude, r.latitude) || r.latitude < -90 || r.latitude > 90) {
    throw UsageError{"--latitude: '" + latitude + "' is not a number of degrees from -90 to 90"};
  }
  // The subscript on the map would insert an empty entry for an absent option, and later count()
  // tests would then see it as given. Each subscript is therefore guarded by count. Writing the
  // test as !(x > 0) refuses a NaN as well as zero and negative factors.
  if (v.count("--rayleigh") && (!numberOf(v["--rayleigh"], r.rayleigh) || !(r.rayleigh > 0)))
    throw UsageError{"--rayleigh: '" + v["--rayleigh"] + "' is not a positive number"};
  if (v.count("--constituents")) r.constituents = v["--constituents"];
  if (v.count("--time-column")) r.read.timeColumn = v["--time-column"];
  if (v.count("--height-column")) r.read.heightColumn = v["--height-column"];
  if (v.count("--missing")) r.read.missing = v["--missing"];
  if (v.count("--tz")) {
    // An unknown zone is reworded as a usage error that names the option, so it is reported as a
    // command line fault and not as a fault of the data.
    try {
      r.read.zone = TimeZone::named(v["--tz"]);
    } catch (const TimeError& e) {
      throw UsageError{std::string("--tz: ") + e.what()};
    }
  }
  // A map's count is 0 or 1, so the two differ exactly when one column is named without the other.
  if (v.count("--u-column") != v.count("--v-column"))
    throw UsageError{"a velocity record takes both --u-column (east) and --v-column (north)"};
  // A velocity record excludes --height-column and --plot and needs two different columns. The m/s
  // set at the end of this block is a default, which is why --units is handled after it.
  if (v.count("--u-column")) {
    if (v.count("--height-column"))
      throw UsageError{
          "--height-column is for heights: a velocity record has --u-column and "
          "--v-column"};
    r.uColumn = v["--u-column"];
    r.vColumn = v["--v-column"];
    if (r.uColumn == r.vColumn) throw UsageError{"--u-column and --v-column name one column"};
    if (v.count("--plot"))
      throw UsageError{"--plot: the ellipses of a velocity record are not drawn"};
    r.units = "m/s";
  }
  // The unit must suit the kind of record: ft is refused for velocities and kn for heights. No
  // numbers are converted here; the unit only labels the results.
  if (v.count("--units")) {
    const UnitsChoice units = unitsOption(v["--units"]);
    if (r.current() && !units.speed)
      throw UsageError{"--units of a velocity record is kn, m/s or cm/s, not '" + v["--units"] +
                       "'"};
    if (!r.current() && !units.height)
      throw UsageError{"--units must be m or ft, not '" + v["--units"] + "'"};
    // The checks above guarantee that the member read here is set. The stored text is the
    // library's own name for the unit and not the spelling typed.
    r.units = units.speed ? tide::speedUnitName(*units.speed) : tide::heightUnitName(*units.height);
  }
  if (v.count("--longitude")) {
    // The number is parsed only to check it. The JSON writers parse the text again, because
    // whether a longitude is written at all depends on the option being present in values.
    double lon = 0;
    if (!numberOf(v["--longitude"], lon) || lon < -360 || lon > 360)
      throw UsageError{"--longitude: '" + v["--longitude"] +
                       "' is not a number of degrees from -360 to 360"};
  }
  r.plot = optional(v, "--plot");
  std::string plotReason;
  // More than four characters are required because amplitudePlotPath cuts off the last four as the
  // extension. A bare ".png" is refused, as it would leave no stem.
  if (!r.plot.empty() && !(r.plot.size() > 4 && pc::checkPlotFileName(r.plot, plotReason)))
    throw UsageError{"--plot: '" + r.plot + "' is not a .png or .svg file name"};
  // The station's name: --name, or the observations' file name without its folder and
  // extension.
  r.name = optional(v, "--name");
  // "data/gauge.2020.csv" gives "gauge.2020": the folder goes first, then only the last extension.
  // A name such as ".csv", whose one dot comes first, is kept whole so that the station name does
  // not become empty. For standard input the name is "standard input".
  if (r.name.empty()) {
    const size_t slash = r.source.rfind('/');
    r.name = r.source.substr(slash == std::string::npos ? 0 : slash + 1);
    const size_t dot = r.name.rfind('.');
    if (dot != std::string::npos && dot > 0) r.name.resize(dot);
  }
}

// Loads the constituent model from the data directory, with lib::inPcTerms around the whole
// reading. The disk and the directory object end with the lambda, so the model returned must not
// refer to them.
tide::ConstituentModel modelOf(const std::string& directory) {
  return lib::inPcTerms([&] {
    pc::HostDisk disk;
    lib::PcDataDirectory files(disk, directory);
    return tide::readLibraryConstituentModel(files);
  });
}

// What the height branch hands to its formatters and to drawPlots.
struct Fit {
  // One entry per row of the file, missing rows included, with times and heights matched by index.
  // A missing height is not finite.
  Observations record;
  tide::AnalysisResult result;
  // The settings of the fit, kept so that fittedHeights can ask for phases and factors under the
  // same convention, latitude and trend. Other values would draw a curve that is not the fitted
  // one.
  tide::AnalysisOptions options;
  std::vector<std::string> notes;  // what the run did beside the fit (missing rows, inference)
};

// Turns the names of --constituents into indices of the model, in the order typed. For "auto" the
// list stays empty and the choice is left to the record analysis.
std::vector<size_t> listedConstituents(const Request& r, const tide::ConstituentModel& model) {
  std::vector<size_t> list;
  if (r.constituents != "auto") {
    std::string unknown;
    for (const std::string& name : constituentList(r.constituents)) {
      const std::optional<size_t> at = tide::findConstituent(model, name);
      if (!at) {
        // Unknown names are gathered so that one message covers them all: with "M2,XX,YY" it ends
        // in "has no XX, YY".
        unknown += (unknown.empty() ? "" : ", ") + name;
      } else if (std::find(list.begin(), list.end(), *at) != list.end()) {
        // Repeats are found by index, so two spellings that findConstituent resolves to one
        // constituent count as a repeat too. This throws at once, ahead of any message about
        // unknown names.
        throw UsageError{"--constituents names " + name + " twice"};
      } else {
        list.push_back(*at);
      }
    }
    if (!unknown.empty()) throw UsageError{"--constituents: the constituent set has no " + unknown};
  }
  return list;
}

// Reads the height record, fits it and gathers the notes. Reading and fitting errors become
// AnalysisFailure; a bad constituent list stays a UsageError, so the two kinds are reported
// differently.
Fit analyse(const Request& r, const tide::ConstituentModel& model) {
  Fit fit;
  // An explicit list is checked before the record is read.
  const std::vector<size_t> list = listedConstituents(r, model);
  try {
    fit.record = readObservationsFile(r.observations, r.read);
  } catch (const ObservationsError& e) {
    throw AnalysisFailure{e.what()};
  }
  const Observations& o = fit.record;
  tide::RecordAnalysisOptions options;
  // automatic and constituents go together: when automatic is true the list is empty, otherwise it
  // holds the user's own choice.
  options.automatic = r.constituents == "auto";
  options.constituents = list;
  options.infer = r.infer;
  options.rayleigh = r.rayleigh;
  options.nodal = r.nodal;
  options.latitude = r.latitude;
  options.trend = r.trend;
  tide::RecordAnalysis done;
  try {
    // Handlers are tried in order, so the general std::invalid_argument comes last and the two
    // specific errors keep their own wording.
    done = tide::analyseRecord(model, o.julianDays, o.heights, options);
  } catch (const tide::RecordSpanError& e) {
    if (e.kind() == tide::RecordSpanError::Kind::noHeight)
      throw AnalysisFailure{r.source + ": no row has a height (" + std::to_string(o.missing) +
                            " missing)"};
    throw AnalysisFailure{r.source + ": the record spans no time"};
  } catch (const tide::ConstituentSelectionError& e) {
    throw AnalysisFailure{r.observations + ": " + e.what()};
  } catch (const std::invalid_argument& e) {
    throw AnalysisFailure{r.source + ": " + e.what()};
  }
  // missingLines may hold fewer line numbers than the missing count, and the trailing ", ..."
  // tells the reader so. With 12 missing rows and 10 stored lines, ten numbers are printed and
  // then the dots.
  if (o.missing > 0) {
    std::string lines;
    for (size_t l : o.missingLines) lines += (lines.empty() ? "" : ", ") + std::to_string(l);
    fit.notes.push_back(std::to_string(o.missing) + " of " + std::to_string(o.heights.size()) +
                        " rows have no height and are left out (lines " + lines +
                        (o.missing > o.missingLines.size() ? ", ..." : "") + ")");
  }
  if (!done.toleranceNote.empty()) fit.notes.push_back(done.toleranceNote);
  for (const tide::Inference& i : done.inferred)
    fit.notes.push_back(model.identity(i.constituent).name + " inferred from " +
                        model.identity(i.reference).name + " (amplitude ratio " +
                        shortestNumber(i.ratio) + ")");
  fit.options.nodal = r.nodal;
  // The latitude is passed on only for the convention that uses it. For the others the field keeps
  // its default, although the reports still print the latitude given.
  if (r.nodal == tide::Nodal::satellites) fit.options.latitudeDegrees = r.latitude;
  fit.options.trend = r.trend;
  // done.result is moved from here, so the notes of the fit are read from fit.result afterwards.
  // They come last, after missing rows, tolerance and inferences.
  fit.result = std::move(done.result);
  for (const std::string& n : fit.result.notes) fit.notes.push_back(n);
  return fit;
}

// Goes through the library's seconds for a Julian day, so that every time in the reports is
// formatted as UTC by the same function.
std::string timeOfJd(double jd) {
  return formatUtc(tide::secondOfJulianDay(jd));
}

// Builds the station file that the prediction can read back, with the intervals and statistics of
// the fit added. It needs a record with at least one row, since the first and last times are taken
// without a test; analyse is expected to have refused an empty one.
std::string jsonOutput(const Request& r, const tide::ConstituentModel& model, const Fit& fit) {
  const tide::AnalysisResult& a = fit.result;
  JsonWriter j;
  j.beginObject().key("name").value(r.name).key("latitude").value(r.latitude);
  if (r.values.count("--longitude")) {
    double lon = 0;
    // The return value can be ignored because readRequest has already refused a text that is not a
    // number in range.
    numberOf(r.values.at("--longitude"), lon);
    j.key("longitude").value(lon);
  }
  j.key("units").value(r.units).key("nodal").value(tide::nodalName(a.nodal));
  // The fit takes f and u at each sample's instant: predicted back at the same pace.
  j.key("pace").value(tide::paceName(tide::FactorPace::everyTime));
  j.key("z0").value(a.z0);
  j.key("constituents").beginArray();
  for (const tide::ConstituentFit& c : a.constituents) {
    j.beginObject().key("name").value(c.name).key("speed").value(c.speed);
    j.key("amplitude").value(c.amplitude).key("phase").value(c.phase);
    j.key("amplitude_ci").value(c.amplitudeCi).key("phase_ci").value(c.phaseCi);
    j.key("amplitude_ci_coloured").value(c.amplitudeCiColoured);
    j.key("phase_ci_coloured").value(c.phaseCiColoured).key("snr").value(c.snr);
    // Written only for inferred constituents, so a reader can tell by the key's absence that a
    // constituent was fitted directly.
    if (c.inferredFrom) j.key("inferred_from").value(model.identity(*c.inferredFrom).name);
    j.endObject();
  }
  j.endArray();
  j.key("statistics").beginObject();
  // These are the first and last rows of the file, even if their heights are missing. The samples
  // counted below can therefore cover a shorter time than first_time to last_time.
  j.key("first_time").value(timeOfJd(fit.record.julianDays.front()));
  j.key("last_time").value(timeOfJd(fit.record.julianDays.back()));
  // rows includes the missing ones, while samples counts what the fit used. Counts are written as
  // doubles, which hold whole numbers exactly up to 2^53.
  j.key("rows").value(static_cast<double>(fit.record.heights.size()));
  j.key("missing").value(static_cast<double>(fit.record.missing));
  j.key("samples").value(static_cast<double>(a.samples));
  j.key("unknowns").value(static_cast<double>(a.unknowns));
  j.key("duration_hours").value(a.durationHours);
  j.key("rayleigh").value(r.rayleigh);
  j.key("z0_ci").value(a.z0Ci);
  if (r.trend) j.key("trend_per_year").value(a.trend).key("trend_ci").value(a.trendCi);
  j.key("variance_explained").value(a.varianceExplained);
  j.key("residual_rms").value(a.residualRms).key("residual_max").value(a.residualMax);
  j.key("residual_sigma").value(a.residualSigma);
  j.key("band_power_ratio").beginArray();
  for (double p : a.bandPowerRatio) j.value(p);
  j.endArray();
  j.key("notes").beginArray();
  for (const std::string& n : fit.notes) j.value(n);
  j.endArray();
  j.endObject().endObject();
  return j.text();
}

// One row per constituent. The notes, Z0 and the trend have no column here; the caller sends the
// notes to standard error.
std::string csvOutput(const Fit& fit) {
  std::string out =
      "name,speed,amplitude,phase,amplitude_ci,phase_ci,amplitude_ci_coloured,phase_ci_coloured,"
      "snr\n";
  for (const tide::ConstituentFit& c : fit.result.constituents) {
    out += lib::csvField(c.name);
    // The order of this list must match the header above. Nothing else ties a value to its column
    // name.
    for (double x : {c.speed, c.amplitude, c.phase, c.amplitudeCi, c.phaseCi, c.amplitudeCiColoured,
                     c.phaseCiColoured, c.snr})
      out += "," + shortestNumber(x);
    out += "\n";
  }
  return out;
}

std::string fixed(double x, int decimals) {
  return fixedNumber(x, decimals);
}

// Builds the printed report: station and record, level and residual figures, the table of
// constituents, then the notes. Numbers are rounded to fixed decimals, so unlike the CSV and JSON
// it does not give the full values.
std::string textOutput(const Request& r, const tide::ConstituentModel& model, const Fit& fit) {
  const tide::AnalysisResult& a = fit.result;
  const std::string u = r.units;
  std::string out = "Harmonic analysis of " + r.source + "\n";
  out += "Station " + r.name + ", latitude " + shortestNumber(r.latitude) + ", nodal " +
         tide::nodalName(a.nodal) + "\n";
  out += "Record: " + timeOfJd(fit.record.julianDays.front()) + " to " +
         timeOfJd(fit.record.julianDays.back()) + ", " + std::to_string(fit.record.heights.size()) +
         " rows, " + std::to_string(a.samples) + " samples used, " +
         std::to_string(fit.record.missing) + " missing, " + fixed(a.durationHours / 24, 2) +
         " days\n";
  out += "Unknowns: " + std::to_string(a.unknowns) + " (" + std::to_string(a.constituents.size()) +
         " constituents, Rayleigh factor " + shortestNumber(r.rayleigh) + ")\n\n";
  out += "Z0 = " + fixed(a.z0, 4) + " +/- " + fixed(a.z0Ci, 4) + " " + u + "\n";
  if (r.trend)
    out += "Trend = " + fixed(a.trend, 5) + " +/- " + fixed(a.trendCi, 5) + " " + u + " per year\n";
  // varianceExplained is a fraction: 0.98765 is printed as 98.765 %.
  out += "Variance explained: " + fixed(100 * a.varianceExplained, 3) + " %\n";
  out += "Residual: RMS " + fixed(a.residualRms, 4) + " " + u + ", max " + fixed(a.residualMax, 4) +
         " " + u + ", sigma " + fixed(a.residualSigma, 4) + " " + u + "\n\n";
  char line[256];
  // snprintf returns the length the text would have had, or a negative number on failure. Clamping
  // gives the characters really held in line: 300 becomes 255 and -1 becomes 0. Trailing blanks
  // are cut, so a row without a remark ends at its last figure; an all-blank line gives npos + 1 =
  // 0 and leaves just the line end.
  auto row = [&](int n) {
    std::string l(line, static_cast<size_t>(std::max(0, std::min(n, int(sizeof line) - 1))));
    out += l.substr(0, l.find_last_not_of(' ') + 1) + "\n";
  };
  // Both heading lines use these widths, and the number format further down repeats them. A
  // changed width has to be changed in both formats or the columns no longer line up.
  const char* head = "%-8s %12s %10s %8s %10s %8s %10s %8s %12s  %s";
  row(std::snprintf(line, sizeof line, head, "Name", "Speed", "Amplitude", "Phase", "+/-A", "+/-g",
                    "+/-A", "+/-g", "SNR", ""));
  row(std::snprintf(line, sizeof line, head, "", "(deg/h)", ("(" + u + ")").c_str(), "(deg)",
                    "white", "95 %", "coloured", "95 %", "", ""));
  for (const tide::ConstituentFit& c : a.constituents) {
    // The string is held in a named variable because the format call takes a pointer into it. It
    // is empty for a constituent that was fitted directly.
    const std::string from =
        c.inferredFrom ? "inferred from " + model.identity(*c.inferredFrom).name : "";
    row(std::snprintf(line, sizeof line,
                      "%-8s %12.7f %10.4f %8.2f %10.4f %8.2f %10.4f %8.2f %12.4g  %s",
                      c.name.c_str(), c.speed, c.amplitude, c.phase, c.amplitudeCi, c.phaseCi,
                      c.amplitudeCiColoured, c.phaseCiColoured, c.snr, from.c_str()));
  }
  if (!fit.notes.empty()) {
    out += "\nNotes:\n";
    for (const std::string& n : fit.notes) out += "  " + n + "\n";
  }
  return out;
}

// The fit's heights at the record's instants.
std::vector<double> fittedHeights(const tide::ConstituentModel& model, const Fit& fit) {
  // Evaluates level, trend and the sum of the constituents at every row, missing rows included, in
  // blocks of kInstantsPerPass. Phases and factors are needed for each instant and constituent, so
  // the blocks bound the memory used: 10000 rows run as 4096, 4096 and 1808.
  const tide::AnalysisResult& a = fit.result;
  const std::vector<double>& t = fit.record.julianDays;
  std::vector<size_t> rows;
  // Column k of the arrays below belongs to a.constituents[k], because rows is filled in that same
  // order.
  for (const tide::ConstituentFit& c : a.constituents) rows.push_back(c.constituent);
  std::vector<double> out(t.size());
  std::vector<double> phase, f;
  const double rad = 3.14159265358979323846 / 180;
  for (size_t first = 0; first < t.size(); first += kInstantsPerPass) {
    const size_t count = std::min(kInstantsPerPass, t.size() - first);
    // Resized for every block because the last one may be shorter. The layout is instant by
    // instant: the value of instant i and constituent k is at i * rows.size() + k.
    phase.assign(count * rows.size(), 0);
    f.assign(count * rows.size(), 0);
    tide::analysisArguments(model, std::span<const double>(t).subspan(first, count), rows,
                            fit.options, phase, f);
    for (size_t i = 0; i < count; ++i) {
      // The trend is per year of 365.25 days and is zero at the middle of the record: 0.003 per
      // year adds 0.006 at 730.5 days after middleJd.
      double h = a.z0 + a.trend * (t[first + i] - a.middleJd) / 365.25;
      for (size_t k = 0; k < rows.size(); ++k) {
        const tide::ConstituentFit& c = a.constituents[k];
        // Both phases are in degrees, hence rad. When the argument equals the constituent's phase
        // lag the cosine is 1 and the term is at its highest, so an amplitude of 2 with a factor
        // of 1.03 adds 2.06.
        h += f[i * rows.size() + k] * c.amplitude *
             std::cos((phase[i * rows.size() + k] - c.phase) * rad);
      }
      out[first + i] = h;
    }
  }
  return out;
}

// FILE-amplitudes beside FILE, in the same format (the extension as given).
std::string amplitudePlotPath(const std::string& plot) {
  // "tide.png" becomes "tide-amplitudes.png". Relies on an extension of exactly four characters
  // with the dot, which readRequest has ensured.
  return plot.substr(0, plot.size() - 4) + "-amplitudes" + plot.substr(plot.size() - 4);
}

// Both plots, placed beside the output once it is whole (false with the reason).
bool drawPlots(const Request& r, const tide::ConstituentModel& model, const Fit& fit,
               lib::BatchOutput& output, std::string& reason) {
  // Computed for all rows even when the plot is thinned, so predicted, t and h share one index.
  const std::vector<double> predicted = fittedHeights(model, fit);
  const std::vector<double>& t = fit.record.julianDays;
  const std::vector<double>& h = fit.record.heights;
  pc::CurvePlot curve;
  curve.title = r.name + ": observed, fitted and residual";
  curve.valueLabel = "Height (" + r.units + ")";
  curve.valueUnits = r.units;
  curve.timeLabel = "Time (UTC)";
  curve.series = {{"observed", {}}, {"fitted", {}}, {"residual", {}}};
  // Rounding the division up keeps each series within the limit: 50000 rows give a step of 3 and
  // 16667 points. Rounding down would give 2 and 25000 points. The minimum of 1 keeps the loop
  // advancing.
  const size_t step = std::max<size_t>(1, (t.size() + kPlotPoints - 1) / kPlotPoints);
  for (size_t i = 0; i < t.size(); i += step) {
    const double x = tide::unixSecondsOfJulianDay(t[i]);
    // The fitted point is added before the test for a missing height, so the fitted curve runs on
    // through gaps while the observed and residual series leave those rows out.
    curve.series[1].points.push_back({x, predicted[i]});
    if (!std::isfinite(h[i])) continue;
    curve.series[0].points.push_back({x, h[i]});
    curve.series[2].points.push_back({x, h[i] - predicted[i]});
  }
  pc::AmplitudePlot bars;
  bars.title = r.name + ": amplitudes with their 95 % intervals";
  bars.valueLabel = "Amplitude (" + r.units + ")";
  bars.logScale = true;
  // The bars carry the white-noise intervals, the ones that the text report heads "white", and not
  // the coloured ones.
  for (const tide::ConstituentFit& c : fit.result.constituents)
    bars.bars.push_back({c.name, c.speed, c.amplitude, c.amplitudeCi});
  std::string curveBytes, barBytes;
  const std::string barPath = amplitudePlotPath(r.plot);
  // Both images are rendered before either is attached, and the chain stops at the first failure
  // with its reason kept. A fault in the second image thus leaves the first unattached.
  return pc::renderCurve(curve, r.plot, curveBytes, reason) &&
         pc::renderAmplitudes(bars, barPath, barBytes, reason) &&
         output.attach(r.plot, curveBytes, reason) && output.attach(barPath, barBytes, reason);
}

// --- a velocity record ---------------------------------------------------------------------

struct CurrentFit {
  // Both come from one file, u with the east column as its heights and v with the north column.
  // Row i of one is the same instant as row i of the other, and the fit takes its times from u
  // alone.
  Observations u, v;
  tide::CurrentRecordAnalysis done;
  std::vector<std::string> notes;
};

// The counterpart of analyse for velocities, with the same division between UsageError for the
// list and AnalysisFailure for the record.
CurrentFit analyseCurrent(const Request& r, const tide::ConstituentModel& model) {
  CurrentFit fit;
  const std::vector<size_t> list = listedConstituents(r, model);
  try {
    ObservationsOptions read = r.read;
    read.heightColumn = r.uColumn;
    fit.u = readObservationsFile(r.observations, read);
    read.heightColumn = r.vColumn;
    fit.v = readObservationsFile(r.observations, read);
  } catch (const ObservationsError& e) {
    throw AnalysisFailure{e.what()};
  }
  tide::RecordAnalysisOptions options;
  // These settings repeat those in analyse. A new analysis option has to be added in both places
  // to work for heights and velocities alike.
  options.automatic = r.constituents == "auto";
  options.constituents = list;
  options.infer = r.infer;
  options.rayleigh = r.rayleigh;
  options.nodal = r.nodal;
  options.latitude = r.latitude;
  options.trend = r.trend;
  try {
    fit.done =
        tide::analyseCurrentRecord(model, fit.u.julianDays, fit.u.heights, fit.v.heights, options);
  } catch (const tide::RecordSpanError& e) {
    if (e.kind() == tide::RecordSpanError::Kind::noHeight)
      throw AnalysisFailure{r.source + ": no row has both " + r.uColumn + " and " + r.vColumn};
    throw AnalysisFailure{r.source + ": the record spans no time"};
  } catch (const tide::ConstituentSelectionError& e) {
    throw AnalysisFailure{r.observations + ": " + e.what()};
  } catch (const std::invalid_argument& e) {
    throw AnalysisFailure{r.source + ": " + e.what()};
  }
  // Counted here because a row is lost when either component is missing, which neither record's
  // own count shows. If u lacks rows 3 and 5 and v lacks rows 5 and 8, three rows are missing, not
  // four.
  size_t missing = 0;
  for (size_t i = 0; i < fit.u.heights.size(); ++i)
    if (!std::isfinite(fit.u.heights[i]) || !std::isfinite(fit.v.heights[i])) ++missing;
  if (missing > 0)
    fit.notes.push_back(std::to_string(missing) + " of " + std::to_string(fit.u.heights.size()) +
                        " rows lack " + r.uColumn + " or " + r.vColumn + " and are left out");
  if (!fit.done.toleranceNote.empty()) fit.notes.push_back(fit.done.toleranceNote);
  for (const tide::Inference& i : fit.done.inferred)
    fit.notes.push_back(model.identity(i.constituent).name + " inferred from " +
                        model.identity(i.reference).name + " (amplitude ratio " +
                        shortestNumber(i.ratio) + ")");
  for (const std::string& n : fit.done.u.notes) fit.notes.push_back(n);
  return fit;
}

// Checks both component fits first, then the twelve numbers of each ellipse: its four parameters,
// their white-noise intervals and their coloured ones. It must run before formatting, so that a
// value that is not finite ends the run with nothing written.
void requireFiniteEllipses(const CurrentFit& fit) {
  requireFiniteFit(fit.done.u);
  requireFiniteFit(fit.done.v);
  for (const tide::EllipseFit& e : fit.done.ellipses)
    for (const tide::TidalEllipse* x : {&e.ellipse, &e.ci, &e.ciColoured})
      for (double value : {x->semiMajor, x->semiMinor, x->inclination, x->phase})
        if (!std::isfinite(value)) requireFinite(value, "the ellipse of " + e.name);
}

// Shared by the JSON and the text report so that both state the same conventions for signs and
// angles.
const char* kEllipseConventions =
    "semi-major axis; semi-minor axis, positive anticlockwise; inclination of the major axis, "
    "degrees anticlockwise from east in [0, 180); phase: the Greenwich phase lag of the "
    "maximum along the major axis in the inclination's direction";

// Builds the current station file: each constituent has its major and minor axis constants as well
// as the ellipse with both sets of intervals.
std::string currentJson(const Request& r, const tide::ConstituentModel& model,
                        const CurrentFit& fit) {
  const tide::CurrentRecordAnalysis& d = fit.done;
  // station.current and the flood and ebb directions below are read without a test, so this needs
  // a result of analyseCurrentRecord in which they are filled in.
  const tide::StationCurrent& c = *d.station.current;
  JsonWriter j;
  j.beginObject().key("name").value(r.name).key("latitude").value(r.latitude);
  if (r.values.count("--longitude")) {
    double lon = 0;
    numberOf(r.values.at("--longitude"), lon);
    j.key("longitude").value(lon);
  }
  j.key("kind").value("current").key("units").value(r.units);
  j.key("nodal").value(tide::nodalName(d.u.nodal));
  // The fit takes f and u at each sample's instant: predicted back at the same pace.
  j.key("pace").value(tide::paceName(tide::FactorPace::everyTime));
  j.key("direction").value("degrees true, towards");
  j.key("flood_direction").value(*c.floodDirection).key("ebb_direction").value(*c.ebbDirection);
  j.key("mean_flow").value(c.meanFlow).key("mean_flow_across").value(c.meanFlowAcross);
  j.key("mean_u").value(d.u.z0).key("mean_v").value(d.v.z0);
  j.key("ellipse_conventions").value(kEllipseConventions);
  j.key("constituents").beginArray();
  for (size_t k = 0; k < d.ellipses.size(); ++k) {
    const tide::EllipseFit& e = d.ellipses[k];
    // ellipses, station.constituents and the minor list are read with the same index, so they must
    // have equal length and order. A mismatch would put one constituent's constants under
    // another's name.
    const tide::StationConstant& major = d.station.constituents[k];
    const tide::StationConstant& minor = c.minor[k];
    j.beginObject().key("name").value(e.name).key("speed").value(e.speed);
    j.key("amplitude").value(major.amplitude).key("phase").value(major.phase);
    j.key("minor_amplitude").value(minor.amplitude).key("minor_phase").value(minor.phase);
    j.key("semi_major").value(e.ellipse.semiMajor).key("semi_minor").value(e.ellipse.semiMinor);
    j.key("inclination").value(e.ellipse.inclination);
    j.key("ellipse_phase").value(e.ellipse.phase);
    j.key("semi_major_ci").value(e.ci.semiMajor).key("semi_minor_ci").value(e.ci.semiMinor);
    j.key("inclination_ci").value(e.ci.inclination).key("ellipse_phase_ci").value(e.ci.phase);
    j.key("semi_major_ci_coloured").value(e.ciColoured.semiMajor);
    j.key("semi_minor_ci_coloured").value(e.ciColoured.semiMinor);
    j.key("inclination_ci_coloured").value(e.ciColoured.inclination);
    j.key("ellipse_phase_ci_coloured").value(e.ciColoured.phase);
    if (e.inferredFrom) j.key("inferred_from").value(model.identity(*e.inferredFrom).name);
    j.endObject();
  }
  j.endArray();
  j.key("statistics").beginObject();
  j.key("first_time").value(timeOfJd(fit.u.julianDays.front()));
  j.key("last_time").value(timeOfJd(fit.u.julianDays.back()));
  j.key("rows").value(static_cast<double>(fit.u.heights.size()));
  // A row enters the fit only when both components are present, so the sample count of the u fit
  // stands for both. The residual figures differ and are given per component.
  j.key("samples").value(static_cast<double>(d.u.samples));
  j.key("unknowns").value(static_cast<double>(d.u.unknowns));
  j.key("duration_hours").value(d.u.durationHours);
  j.key("rayleigh").value(r.rayleigh);
  j.key("u_residual_rms").value(d.u.residualRms).key("v_residual_rms").value(d.v.residualRms);
  j.key("u_variance_explained").value(d.u.varianceExplained);
  j.key("v_variance_explained").value(d.v.varianceExplained);
  j.key("notes").beginArray();
  for (const std::string& n : fit.notes) j.value(n);
  j.endArray();
  j.endObject().endObject();
  return j.text();
}

std::string currentCsv(const CurrentFit& fit) {
  std::string out =
      "name,speed,semi_major,semi_minor,inclination,phase,semi_major_ci,semi_minor_ci,"
      "inclination_ci,phase_ci,semi_major_ci_coloured,semi_minor_ci_coloured,"
      "inclination_ci_coloured,phase_ci_coloured\n";
  for (const tide::EllipseFit& e : fit.done.ellipses) {
    out += lib::csvField(e.name) + "," + shortestNumber(e.speed);
    // The two loops produce the header's order: the four parameters, then their white-noise
    // intervals, then the coloured ones. With name and speed that makes 14 columns.
    for (const tide::TidalEllipse* x : {&e.ellipse, &e.ci, &e.ciColoured})
      for (double value : {x->semiMajor, x->semiMinor, x->inclination, x->phase})
        out += "," + shortestNumber(value);
    out += "\n";
  }
  return out;
}

// Gives the white-noise intervals only, as its heading says; the coloured ones are found in the
// CSV and JSON output.
std::string currentText(const Request& r, const CurrentFit& fit) {
  const tide::CurrentRecordAnalysis& d = fit.done;
  const tide::StationCurrent& c = *d.station.current;
  const std::string u = r.units;
  std::string out = "Tidal ellipses of the velocity record " + r.source + " (u " + r.uColumn +
                    " east, v " + r.vColumn + " north)\n";
  out += "Station " + r.name + ", latitude " + shortestNumber(r.latitude) + ", nodal " +
         tide::nodalName(d.u.nodal) + "\n";
  out += "Record: " + timeOfJd(fit.u.julianDays.front()) + " to " +
         timeOfJd(fit.u.julianDays.back()) + ", " + std::to_string(d.u.samples) + " samples used\n";
  out += "Mean flow: u " + fixed(d.u.z0, 4) + ", v " + fixed(d.v.z0, 4) + " " + u +
         "; flood axis towards " + fixed(*c.floodDirection, 1) + " degrees true\n";
  out += "Ellipses: " + std::string(kEllipseConventions) + "; +/- 95 % (white noise)\n\n";
  char line[256];
  for (const tide::EllipseFit& e : d.ellipses) {
    std::snprintf(line, sizeof line,
                  "%-8s %12.7f  major %8.4f +/- %.4f  minor %8.4f +/- %.4f  inclination %6.2f "
                  "+/- %.2f  phase %6.2f +/- %.2f\n",
                  e.name.c_str(), e.speed, e.ellipse.semiMajor, e.ci.semiMajor, e.ellipse.semiMinor,
                  e.ci.semiMinor, e.ellipse.inclination, e.ci.inclination, e.ellipse.phase,
                  e.ci.phase);
    out += line;
  }
  if (!fit.notes.empty()) {
    out += "\nNotes:\n";
    for (const std::string& n : fit.notes) out += "  " + n + "\n";
  }
  return out;
}

// Finishes a velocity run once the outputs are prepared. Exceptions from the fit and from the
// finiteness check pass through to the handlers of runAnalysisCommand, and the status returned
// becomes that of the run.
int runCurrentAnalysis(const Request& r, const tide::ConstituentModel& model,
                       lib::BatchOutput& output) {
  const CurrentFit fit = analyseCurrent(r, model);
  requireFiniteEllipses(fit);
  const std::string bytes = r.format == Format::json  ? currentJson(r, model, fit)
                            : r.format == Format::csv ? currentCsv(fit)
                                                      : currentText(r, fit);
  std::string reason;
  if (!output.commit(bytes, reason)) {
    tell(r.program, reason);
    return pc::kExitCouldNotStart;
  }
  // JSON and text hold the notes themselves, so only CSV needs them on standard error. They follow
  // the commit, so a failed write shows its reason alone.
  if (r.format == Format::csv)
    for (const std::string& note : fit.notes) tell(r.program, "note: " + note);
  return pc::kExitNormal;
}

// The defaults are written out by hand here, while their values are set in Request and
// readRequest. A changed default, option or exit status has to be changed in this text too.
std::string analysisHelp(const std::string& p) {
  return "Usage: " + p +
         " analyse --observations FILE --latitude DEG [OPTIONS]\n"
         "Harmonic analysis of a record of heights: the mean level Z0 (and a linear\n"
         "trend) and the amplitude and Greenwich phase lag of each constituent by\n"
         "least squares, with V0 + u and f of every sample from the suite's nodal\n"
         "corrections; 95 % intervals for white noise and for the residual's\n"
         "spectrum in each species band, the signal-to-noise ratio, the variance\n"
         "explained and the residual's statistics.\n\n"
         "Options:\n"
         "  --observations FILE  CSV with a header row: a time and a height column;\n"
         "                    any sampling, gaps and uneven steps; times in order\n"
         "                    (- reads standard input)\n"
         "  --time-column NAME  the times' column (default time): ISO 8601, with Z\n"
         "                    or an offset, or naive (UTC unless --tz)\n"
         "  --height-column NAME  the heights' column (default height)\n"
         "  --u-column U --v-column V  a velocity record instead: its east and north\n"
         "                    components; the result is each constituent's tidal\n"
         "                    ellipse (semi-major, semi-minor positive anticlockwise,\n"
         "                    inclination anticlockwise from east in [0, 180), Greenwich\n"
         "                    phase of the maximum along the major axis) and, as JSON,\n"
         "                    the current station file that predict reads\n"
         "  --tz ZONE         the IANA zone of naive times (default UTC)\n"
         "  --missing VALUE   a height written so (a number in any spelling) is\n"
         "                    missing, as NaN and an empty field are; missing rows\n"
         "                    are counted and named\n"
         "  --latitude DEG    the station's latitude (-90 to 90; not 0 for\n"
         "                    --nodal satellites)\n"
         "  --longitude DEG   written into the station file (none without it)\n"
         "  --name NAME       the station's name (default: the file's name)\n"
         "  --units UNIT      the heights' unit, m (default) or ft; a velocity\n"
         "                    record's kn, m/s (default) or cm/s\n"
         "  --constituents auto|LIST  auto (the default): those of the data files\n"
         "                    and the library file that the record separates by the\n"
         "                    Rayleigh criterion; or names separated by commas\n"
         "  --rayleigh R      the Rayleigh factor (default 1): kept when the speeds\n"
         "                    differ by at least R cycles over the record (less 5 %:\n"
         "                    the notes name what only the 5 % keeps)\n"
         "  --infer           infer what the record cannot separate (K2 from S2, P1\n"
         "                    from K1, NU2 from N2, ...) by the equilibrium ratios\n"
         "  --trend           fit a linear trend as well\n"
         "  --nodal NAME      satellites (default; the latitude factors of\n"
         "                    --latitude), omit, fixed or formulas\n" +
         dataOptionHelp(20) +
         "  --format FORMAT   csv (the default), json (the station file the\n"
         "                    prediction reads) or text (a report)\n"
         "  --output FILE     write FILE, complete or not at all, not standard output\n"
         "                    (- is standard output)\n"
         "                    (CSV: the notes, such as the rows without a height, go\n"
         "                    to standard error)\n"
         "  --plot FILE.png   observed, fitted and residual heights over time; and\n"
         "                    FILE-amplitudes.png, the amplitudes by frequency with\n"
         "                    their intervals (FILE.svg: both as SVG)\n"
         "  --help            show this help and exit\n\n"
         "CSV columns: name,speed,amplitude,phase,amplitude_ci,phase_ci,\n"
         "amplitude_ci_coloured,phase_ci_coloured,snr. JSON: name, latitude,\n"
         "longitude, units, nodal, z0, constituents [{name, speed, amplitude, phase,\n"
         "amplitude_ci, phase_ci, amplitude_ci_coloured, phase_ci_coloured, snr,\n"
         "inferred_from}], statistics {...}. Intervals are 95 % half-widths; phases\n"
         "are Greenwich phase lags in degrees, speeds in degrees per hour.\n"
         "Exit status: 0 done, 1 the observations or a data file cannot be read, the\n"
         "record cannot be analysed or a result would not be finite (a level record\n"
         "has no SNR), 2 data halt, 4 the output or the plot cannot\n"
         "be written, 64 bad command line. On an error the message goes to standard\n"
         "error and no output is written.\n";
}

}  // namespace

bool isAnalysisCommand(const std::string& name) {
  return name == "analyse";
}

// The short entry for this command, which points to analysisHelp for the details.
std::string analysisCommandHelp(const std::string& p) {
  return "  " + p +
         " analyse --observations FILE --latitude DEG [...]\n"
         "      harmonic constants from a record of heights\nSee '" +
         p + " analyse --help'.\n";
}

// Runs the whole command and returns its exit status. It expects argv[1] to be the command word,
// so argc must be at least 2. No exception of the analysis leaves it: AnalysisFailure is reported
// here, and the rest goes to batch::endOfRun.
int runAnalysisCommand(int argc, char** argv, const std::string& programName) {
  Request r;
  r.program = programName + " analyse";
  lib::BatchOutput output;
  try {
    // --infer and --trend take no value: the option reader sees the others.
    std::vector<char*> rest = {argv[0], argv[1]};
    // An option's value is copied together with its option, so it is not mistaken for a flag. In
    // "--name --trend --infer" the station's name is "--trend", and only --infer is taken as a
    // flag.
    for (int i = 2; i < argc; ++i) {
      const std::string a = argv[i];
      if (a == "--infer" || a == "--trend") {
        bool& flag = a == "--infer" ? r.infer : r.trend;
        if (flag) throw UsageError{a + " is given twice"};
        flag = true;
        continue;
      }
      rest.push_back(argv[i]);
      // An option written as "--rayleigh=2" already holds its value and --help takes none, so
      // neither swallows the next argument. An option at the very end is passed on alone for
      // readBatchOptions to deal with.
      if (a.rfind("--", 0) == 0 && a.find('=') == std::string::npos && a != "--help" &&
          i + 1 < argc)
        rest.push_back(argv[++i]);
    }
    // Reading starts at index 2 because rest keeps the program and the command word in front. A
    // new option with a value must be added to this list as well as to readRequest.
    lib::BatchOptions options = lib::readBatchOptions(
        static_cast<int>(rest.size()), rest.data(), 2,
        {"--observations", "--latitude", "--longitude", "--name", "--units", "--constituents",
         "--rayleigh", "--nodal", "--time-column", "--height-column", "--missing", "--tz", "--data",
         "--format", "--output", "--plot", "--u-column", "--v-column"});
    // Tested before readRequest, so help can be had without the required --observations and
    // --latitude.
    if (options.help) {
      std::fputs(analysisHelp(programName).c_str(), stdout);
      return pc::kExitNormal;
    }
    r.values = std::move(options.values);
    readRequest(r);
    r.dataDirectory = dataDirectoryOf(r.values);
    for (const char* name : {"TIDE3X.DAT", "TIDE3Y.DAT", tide::kLibraryConstituentFile})
      output.readsDataFile(r.dataDirectory, name);
    if (r.observations != "-") {
      // "data/a.csv" splits into "data/" and "a.csv", and a bare "a.csv" into "." and "a.csv".
      // Keeping the slash in the folder makes "/a.csv" give "/" and not an empty name.
      const size_t slash = r.observations.rfind('/');
      output.readsDataFile(slash == std::string::npos ? "." : r.observations.substr(0, slash + 1),
                           r.observations.substr(slash == std::string::npos ? 0 : slash + 1));
    }
    std::string reason;
    // Done before the model and the record are read, so an unusable output or plot path ends the
    // run before the fit is computed. The plot paths are prepared only when --plot was given.
    if (!output.prepare(optional(r.values, "--output"), reason) ||
        (!r.plot.empty() && (!output.prepareAttachment(r.plot, reason) ||
                             !output.prepareAttachment(amplitudePlotPath(r.plot), reason)))) {
      tell(r.program, reason);
      return pc::kExitCouldNotStart;
    }
    const tide::ConstituentModel model = modelOf(r.dataDirectory);
    // The plot code below is for heights alone; readRequest has refused --plot together with
    // velocity columns.
    if (r.current()) return runCurrentAnalysis(r, model, output);
    const Fit fit = analyse(r, model);
    // Must come before formatting: a value that is not finite has to stop the run while nothing
    // has been written.
    requireFiniteFit(fit.result);
    const std::string bytes = r.format == Format::json  ? jsonOutput(r, model, fit)
                              : r.format == Format::csv ? csvOutput(fit)
                                                        : textOutput(r, model, fit);
    // Drawing comes before the commit, so a plot that cannot be rendered or attached ends the run
    // without the output being committed.
    if (!r.plot.empty() && !drawPlots(r, model, fit, output, reason)) {
      tell(r.program, reason);
      return pc::kExitCouldNotStart;
    }
    // The plots are placed after the output, and only when it is whole.
    if (!output.commit(bytes, reason)) {
      tell(r.program, reason);
      return pc::kExitCouldNotStart;
    }
    // CSV has no room for the notes (missing rows, inferences, constituents without a
    // formula): they go to standard error.
    if (r.format == Format::csv)
      for (const std::string& note : fit.notes) tell(r.program, "note: " + note);
    return pc::kExitNormal;
  } catch (const AnalysisFailure& e) {
    tell(r.program, e.message);
    return pc::kExitErrorReport;
  } catch (...) {
    // Takes everything else, usage errors and failures to read the data files included, and leaves
    // both the message and the exit status to the shared handler.
    return batch::endOfRun(r.program, std::current_exception());
  }
}

}  // namespace batch
