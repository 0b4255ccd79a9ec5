/*
 * Runs the commands that predict a station's tide or current and writes the result as CSV, JSON or
 * text. runPredictionCommand sorts the options, has readSetup fill one Setup with the model, the
 * station, its reference and the options, registers the files read, prepares the output and then
 * calls the command's run function; a current station branches off there to functions of its own.
 * Setup is shared by all of them, and curveOf completes it, so headings are written after the
 * curve is made. Refusals travel as exceptions and become exit statuses in one place.
 */
#include "batch/prediction_commands.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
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
#include "batch/pc_data_files.h"
#include "batch/station.h"
#include "batch/station_catalogues.h"
#include "batch/tcd_stations.h"
#include "batch/times.h"
#include "batch/units_option.h"
#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/errors.h"
#include "helixor/core/events/tide_extremes.h"
#include "helixor/core/nodal/nodal_convention.h"
#include "helixor/core/prediction/prediction.h"
#include "helixor/core/time/calendar.h"
#include "helixor/core/usecases/find_station.h"
#include "helixor/core/usecases/station_current.h"
#include "helixor/core/usecases/station_curve.h"
#include "helixor/core/usecases/station_events.h"
#include "helixor/core/usecases/station_prediction.h"
#include "platform/exit_status.h"
#include "platform/input_file.h"
#include "platform/pc_error.h"
#include "platform/plots.h"

using lib::JsonWriter;
using lib::shortestNumber;

namespace batch {

namespace {

using UsageError = lib::BatchUsageError;
using Values = std::map<std::string, std::string>;

// Points of a curve held for --plot, and instants of --at.
constexpr double kMaxPlotPoints = 2'000'000;
// The instant to the nearest second: the times of high and low waters.
Instant instantOfJd(double jd) {
  return tide::secondOfJulianDay(jd);
}

// The span of a prediction in the years 1 to 9999, the library's range, checked before
// anything is computed; `what` names it in the message.
void checkSpan(double startJd, double endJd, const std::string& what) {
  // The core reports a time out of range as invalid_argument. Left as it is, runPredictionCommand
  // would end with the status of refused data, though the fault lies in the times on the command
  // line.
  try {
    tide::checkJulianDayRange(startJd, what);
    tide::checkJulianDayRange(endJd, what);
  } catch (const std::invalid_argument& e) {
    throw UsageError{e.what()};
  }
}

// Gives the empty text for an option not given. The two cannot be confused, because
// runPredictionCommand refuses an option with an empty value before anything asks here.
std::string optional(const Values& v, const std::string& option) {
  auto it = v.find(option);
  return it == v.end() ? "" : it->second;
}
std::string required(const Values& v, const std::string& option) {
  auto it = v.find(option);
  if (it == v.end()) throw UsageError{option + " is required"};
  return it->second;
}

// A refused station file (exit status 2).
struct StationRefused {
  // Thrown from wherever the station turns out to be unusable; runPredictionCommand prints it
  // after the program's name.
  std::string message;
};

// What every prediction command reads: the station, its convention and reference.
struct Setup {
  // The program's name and the command, as in "helixor predict": the prefix of what is told on
  // standard error and the usage line of the help.
  std::string program;
  Values values;
  Format format = Format::csv;
  std::string dataDirectory;
  tide::ConstituentModel model;
  // As found at first; readSetup replaces it by target.station once a unit asked for has been
  // applied, so that the two agree.
  Station station;
  // The station with, for a subordinate, its reference, in the heights' unit.
  tide::StationToPredict target;
  std::string stationSource;               // --station's file, or "standard input" for "-",
                                           // or the id of a catalogue's station
  std::vector<std::string> catalogues;     // --catalogue's paths, in order
  bool stationFromFile = true;             // --station named a file, not a catalogue's station
  tide::StationPredictionOptions options;  // the station's prediction as the user asks it
  std::string nodal;                       // its name
  std::string pace;                        // the pace's name (paceName)
  std::vector<std::string> withoutRule;    // constituents without a rule under the formulas
  // For a subordinate tide station this stays empty until curveOf sets it.
  std::string reference;                   // "MSL" or the datum's name
  double datumHeight = 0;                  // above the station datum, taken off every height
  std::string method;                      // how the heights are made (StationCurve::method)
  std::string referenceStation;            // a subordinate's reference station, or empty
  // UTC unless --tz is given; runTideTable may put the station's own zone here.
  TimeZone zone;                           // of the times in and out
  bool strict = false;
  bool tideTable = false;   // heights above the chart datum by default
  bool chartDatum = false;  // the heights are above the chart datum as such (by default, "chart")
  // A current station's prediction, the unit of its speeds out and the factor from the
  // station's unit to it.
  std::optional<tide::CurrentPrediction> current;
  tide::SpeedUnit speedUnit = tide::SpeedUnit::knots;
  double speedFactor = 1;
};

tide::Nodal conventionOf(const std::string& name) {
  return nodalOf(name);
}

// --pace; none where it is not given (the convention's default pace).
std::optional<tide::FactorPace> paceOf(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (const auto pace = tide::paceNamed(name)) return pace;
  throw UsageError{"--pace must be every, daily, interval or yearly, not '" + name + "'"};
}

// A bare TimeError would also end with the usage status, but without saying which option it came
// from.
TimeZone zoneOption(const std::string& text) {
  try {
    return TimeZone::named(text);
  } catch (const TimeError& e) {
    throw UsageError{std::string("--tz: ") + e.what()};
  }
}

// Both a missing option and a time that cannot be read come out as a usage error naming the
// option. A time without an offset is read in zone, so the zone has to be settled before this is
// called.
Instant timeOption(const Values& v, const std::string& option, const TimeZone& zone) {
  try {
    return parseTime(required(v, option), zone);
  } catch (const TimeError& e) {
    throw UsageError{option + ": " + e.what()};
  }
}

// A datum or convention the station cannot be predicted with, in the command's words.
[[noreturn]] void optionRefused(const Setup& s, const tide::StationOptionError& e) {
  // stationSource may by now be a catalogue's id instead of what was typed, and the messages name
  // that.
  const std::string& path = s.stationSource;
  const std::string levels =
      e.levels().empty() ? " (it gives none)" : " (it gives " + e.levels() + ")";
  switch (e.kind()) {
    case tide::StationOptionError::Kind::satellitesWithoutLatitude:
      throw UsageError{
          "--nodal satellites takes the latitude factors at the station's "
          "latitude, and " +
          path + " gives none"};
    case tide::StationOptionError::Kind::datumNotALevel:
      throw UsageError{"--datum " + e.datum() + " is " + e.why() +
                       ", not a level that heights can be given above: a datum of " + path +
                       " is one of its levels" + levels};
    case tide::StationOptionError::Kind::unknownDatum:
      // A subordinate's heights come from its reference and its offsets and have one zero, so the
      // message names that one instead of offering a choice.
      if (s.station.offsets)
        throw UsageError{"--datum " + e.datum() + ": the heights of " + path +
                         ", a subordinate station, are above its chart datum (" + e.levels() +
                         ") only"};
      throw UsageError{"--datum " + e.datum() + " is not a datum of " + path + levels};
    case tide::StationOptionError::Kind::noChartDatum:
      throw UsageError{"--datum " + e.datum() + ": " + path + " names no chart datum" +
                       (s.station.chartDatum.empty()
                            ? std::string()
                            : " among its datums (its chart datum " + s.station.chartDatum +
                                  " is none of them)") +
                       levels};
  }
  // Reached only by a kind that has no case above. It goes on as it came, and the function keeps
  // its promise not to return.
  throw e;
}

// The order matters: the station readers need the model, the reference needs the station, the unit
// is applied to both together, and the options are judged on the result. takesDatum is false for
// the datums command, whose heights have a fixed zero.
void readSetup(Setup& s, bool takesDatum) {
  const Values& v = s.values;
  s.format = formatOf(v);
  s.dataDirectory = dataDirectoryOf(v);
  // The disk and the directory live just for this call; the model is held by value afterwards.
  s.model = lib::inPcTerms([&] {
    pc::HostDisk disk;
    lib::PcDataDirectory files(disk, s.dataDirectory);
    return tide::readLibraryConstituentModel(files);
  });
  const std::string given = required(v, "--station");
  s.stationSource = given == "-" ? "standard input" : given;
  // A reference and not a copy: stationSource is changed below when a catalogue's station is
  // found, and the later messages then name its id.
  const std::string& path = s.stationSource;
  try {
    StationReadOptions read{.strict = s.strict, .serviceTimeMeridian = {}, .currentBin = {}};
    if (v.count("--bin")) {
      double bin = 0;
      // The bounds are tested before the cast, so the value fits an int: 3 passes as bin 3, 2.5 is
      // refused by the floor test and -1 by the sign.
      if (!numberOf(v.at("--bin"), bin) || bin != std::floor(bin) || bin < 0 || bin > 1e6)
        throw UsageError{"--bin: '" + v.at("--bin") + "' is not a depth bin's number"};
      read.currentBin = static_cast<int>(bin);
    }
    const tide::StationFileReader readFile = [&](const std::string& file) {
      return file == "-" ? readStationStandardInput(s.model, read)
                         : readStationFile(file, s.model, read);
    };
    // A path that is there is read as a file (and refused as one when it is none), no
    // catalogue opened; otherwise the catalogues (--catalogue's, then the shipped one) are
    // asked for an id or a name, then the installed TCD files, then the file.
    const auto isFile = [](const std::string& query) {
      // Nothing is read, only the opening is tried. The path counts as absent when it does not
      // exist or runs through something that is no folder, as noaa/9414290 does where noaa is a
      // plain file. Any other failure, a file without read permission for one, counts as a file,
      // so that its own error is reported and no catalogue is searched in its place.
      std::string probe;
      const pc::InputRead there = pc::readInputFileRange(query, 0, 0, probe);
      return query == "-" || there ||
             !(there.fault == pc::InputFault::cannotOpen &&
               (there.error == ENOENT || there.error == ENOTDIR));
    };
    std::optional<tide::StationDirectory> directory;  // opened when a station is looked up
    const auto catalogues = [&]() -> const tide::StationDirectory& {
      // Opened at the first lookup and kept: the reference of a subordinate is then looked up in
      // the same directory, and a run on plain files opens no catalogue.
      if (!directory) directory = stationDirectoryOf(s.catalogues, s.dataDirectory, s.model, read);
      return *directory;
    };
    const auto find = [&](const std::string& query) -> Station {
      if (isFile(query)) return readFile(query);
      if (const auto place = catalogues().resolve(query)) {
        Station found = catalogues().station(*place);
        // The catalogue entry does not pass through readFile, so the strict rule is applied to it
        // here, with the catalogue named as its source.
        refuseSkippedWhereStrict(found, catalogues().source(place->source), read);
        return found;
      }
      return findStationWithTcd(query, nullptr, s.model, read, readFile,
                                catalogues().size() ? catalogues().describe() : std::string());
    };
    // Settled for the station asked for, not for its reference. runPredictionCommand uses it to
    // choose which files the output must not overwrite.
    s.stationFromFile = isFile(given);
    s.station = find(given);
    // From here on messages name the station by its id, where it has one, instead of by the words
    // of the query.
    if (!s.stationFromFile) s.stationSource = s.station.id.empty() ? given : s.station.id;
    // A subordinate (tide or current) with its reference, found the same way.
    s.target = tide::resolveReference(s.station, find);
  } catch (const tide::AmbiguousStationError& e) {
    throw UsageError{std::string("--station: ") + e.what()};
  } catch (const StationFileError& e) {
    throw StationRefused{e.what()};
  }
  const bool current = s.station.kind == StationKind::current;
  // --units, read in one place: a current's speeds, or a tide's heights (converted).
  if (v.count("--units")) {
    // A unit is either one of speed or one of height, and the kind of station decides which is
    // acceptable; a mismatch is refused before anything is converted.
    const UnitsChoice units = unitsOption(v.at("--units"));
    if (current && !units.speed)
      throw UsageError{"--units " + v.at("--units") + " is a unit of heights: " + path +
                       " is a current station (kn, m/s or cm/s)"};
    if (!current && !units.height)
      throw UsageError{"--units " + v.at("--units") + " is a unit of a current's speed: " + path +
                       " is a tide station (m or ft)"};
    if (units.speed) s.speedUnit = *units.speed;
    // The station and its reference are converted together, so that offsets and constants remain
    // in one unit.
    if (units.height) s.target = tide::inUnit(std::move(s.target), *units.height);
  }
  // Takes over the converted station. Without this the headings and the datums read from s.station
  // would still be in the file's unit.
  s.station = s.target.station;
  // The constants predicted: the station's own, or a subordinate's reference's.
  const Station& constants = s.target.reference ? *s.target.reference : s.station;
  const std::string unit = current ? s.station.currentUnits : heightUnitName(s.station.unit);
  for (const SkippedConstituent& k : constants.skipped)
    tell(s.program, "skipped " + k.name + " (amplitude " + shortestNumber(k.amplitude) + " " +
                        unit + "): " + k.reason);
  // For a subordinate the reference's constituents are the ones that count; a list missing from
  // the subordinate itself is no ground for refusal.
  if (constants.constituents.empty())
    throw StationRefused{path + ": no constituent the prediction can use"};
  const std::string nodal = optional(v, "--nodal");
  // The option wins, then the file's own convention, then the formulas. For a subordinate it is
  // the reference's file that is asked, since the curve is made from its constants.
  s.nodal = !nodal.empty() ? nodal : constants.nodal.value_or("formulas");
  tide::StationPredictionOptions& options = s.options;
  options.nodal = conventionOf(s.nodal);
  options.pace = paceOf(optional(v, "--pace"));
  if (current && takesDatum && v.count("--datum"))
    throw UsageError{"--datum: " + path +
                     " is a current station: its speeds are about nought, no datum"};
  try {
    // The constituents without a rule under the formulas, named (f = 1, u = 0).
    auto withoutRule = [&](const Station& of, tide::Nodal convention) {
      // Under the other conventions nothing is told and withoutRule stays empty, which the JSON
      // head shows as an empty array.
      if (convention != tide::Nodal::formulas) return;
      std::vector<size_t> indices;
      for (const tide::StationConstant& c : of.constituents) indices.push_back(c.index);
      s.withoutRule = tide::withoutFormulaRule(s.model, indices);
      for (const std::string& name : s.withoutRule)
        tell(s.program,
             "no nodal rule for " + name + " under the formulas: taken with f = 1, u = 0");
    };
    if (current) {
      if (s.target.reference) {
        // A subordinate current's events are its reference's moved by its offsets.
        const Station& ref = *s.target.reference;
        s.current = tide::subordinateCurrentPrediction(s.station, ref, options);
        // Whichever of id and name exists is used, and both where they differ: id X1 with the name
        // Harbour gives "X1 (Harbour)", while a name that repeats the id is not shown twice.
        s.referenceStation = ref.name.empty() || ref.name == ref.id ? ref.id
                             : ref.id.empty()                       ? ref.name
                                              : ref.id + " (" + ref.name + ")";
        try {
          // Only the wording is made here, but it fails on offsets that cannot be used, so that
          // such a station is refused before any output is prepared.
          s.method = tide::subordinateCurrentMethod(s.referenceStation, *s.station.offsets);
        } catch (const tide::CurrentOffsetsError& e) {
          throw StationRefused{path + ": " + e.what()};
        }
      } else {
        s.current = tide::currentPrediction(s.station, options);
      }
      // Without --units the speeds stay in the prediction's unit and the factor below comes to 1.
      if (!v.count("--units")) s.speedUnit = s.current->unit;
      // Multiplying by this takes a speed from the station's unit to the one asked for: from cm/s
      // to m/s it is 0.01 / 1, so 150 becomes 1.5.
      s.speedFactor =
          tide::metresPerSecondIn(s.current->unit) / tide::metresPerSecondIn(s.speedUnit);
      s.pace = tide::paceName(s.current->alongFlood.pace);
      withoutRule(constants, s.current->nodal);
    } else {
      if (takesDatum && v.count("--datum")) {
        // The name is looked up among this station's datums; one that is not there leaves as a
        // StationOptionError and is worded by optionRefused. The word chart is remembered, because
        // the headings then say that it is the chart datum.
        options.datum = tide::datumNamed(s.station, v.at("--datum"));
        s.chartDatum = v.at("--datum") == "chart";
      } else if (s.tideTable) {
        // A tide table defaults to the chart datum. Where the station names none, datum stays
        // unset and the heights are about mean sea level, so the flag has to stay false too.
        options.datum = tide::tableDatum(s.station);
        s.chartDatum = options.datum.has_value();
      }
      // A subordinate's heights are above its chart datum whatever is asked.
      if (s.station.offsets) s.chartDatum = true;
      if (!s.station.offsets) {
        // Worked out here, before the times are even read, to learn the reference and the pace and
        // to tell of missing nodal rules early. The same options go to the curve later.
        const tide::StationPrediction p = tide::stationPrediction(s.station, options);
        s.reference = p.reference;
        s.datumHeight = p.datumHeight;
        s.pace = tide::paceName(p.pace);
        withoutRule(s.station, p.nodal);
      } else if (s.target.reference) {
        // A subordinate's curve is its reference's, with the reference's pace and rules.
        tide::StationPredictionOptions own = options;
        // The datum was chosen from the subordinate's own station record. Looked up on the
        // reference it could fail, or mean another level.
        own.datum.reset();
        const tide::StationPrediction p = tide::stationPrediction(*s.target.reference, own);
        s.pace = tide::paceName(p.pace);
        withoutRule(*s.target.reference, p.nodal);
      }
    }
  } catch (const tide::CurrentStationError& e) {
    throw StationRefused{path + ": " + e.what()};
  } catch (const tide::StationOptionError& e) {
    optionRefused(s, e);
  }
  // Read last, after the station has been accepted. The time options are read later still, by the
  // run functions, so they see this zone.
  if (v.count("--tz")) s.zone = zoneOption(v.at("--tz"));
}

// A use case of the station, its predictor's refusals in the command's words.
template <class Job>
auto withStationPredictor(const Setup& s, Job job) {
  // Used around every step that may build or run a predictor, not just the first. The equator case
  // is a usage error because the choice of --nodal satellites brought it about; the other failures
  // are put down to the station or to the datum asked for.
  try {
    return job();
  } catch (const tide::LatitudeAtEquator& e) {
    throw UsageError{std::string("--nodal satellites at the station's latitude: ") + e.what()};
  } catch (const tide::StationPredictorError& e) {
    throw StationRefused{s.stationSource + ": " + e.what()};
  } catch (const tide::StationOptionError& e) {
    optionRefused(s, e);
  } catch (const StationFileError& e) {
    throw StationRefused{s.stationSource + ": " + e.what()};
  }
}

// The station's curve over the span; its reference and method kept for the headings.
std::unique_ptr<tide::StationCurve> curveOf(Setup& s, double startJd, double endJd) {
  auto curve = withStationPredictor(s, [&] {
    // The three refusals that withStationPredictor has words for are passed on first. Otherwise
    // the handler for invalid_argument could take them, should they be of that kind, and the
    // advice about the option would be lost.
    try {
      return std::make_unique<tide::StationCurve>(s.model, s.target, s.options, startJd, endJd);
    } catch (const tide::StationPredictorError&) {
      throw;
    } catch (const tide::StationOptionError&) {
      throw;
    } catch (const tide::LatitudeAtEquator&) {
      throw;
    } catch (const std::invalid_argument& e) {
      // A subordinate's offsets that its reference's tide does not fit.
      throw StationRefused{s.stationSource + ": " + e.what()};
    }
  });
  // Overwrites what readSetup put there and fills in what it left empty for a subordinate. A
  // heading composed before this call would lack its reference and method.
  s.reference = curve->reference();
  s.method = curve->method();
  s.referenceStation = curve->referenceStation();
  return curve;
}

std::string stationTitle(const Setup& s) {
  // The name if there is one, else the id, else the path or query the station came from, so that a
  // title is not empty.
  return s.station.name.empty() ? (s.station.id.empty() ? s.stationSource : s.station.id)
                                : s.station.name;
}

std::string referenceText(const Setup& s) {
  // Mean sea level is tested first, so it is written out in words even where the chart flag is
  // set.
  if (s.reference == "MSL") return "mean sea level";
  if (s.chartDatum) return s.reference + " (chart datum)";
  return s.reference;
}

// For a subordinate station: the line that names its reference and the method.
std::string methodLine(const Setup& s) {
  // Ends with its own line feed and is empty for an ordinary station, so that callers can append
  // it without a test.
  return s.referenceStation.empty() ? std::string() : "Secondary port: " + s.method + "\n";
}

void jsonHead(JsonWriter& j, const Setup& s) {
  // Adds keys to an object the caller has opened and leaves it open, since the rows follow in the
  // same object.
  j.key("station").value(stationTitle(s)).key("units").value(heightUnitName(s.station.unit));
  j.key("datum").value(s.reference).key("time_zone").value(s.zone.name());
  j.key("nodal").value(s.nodal).key("pace").value(s.pace);
  j.key("without_nodal_rule").beginArray();
  for (const std::string& name : s.withoutRule) j.value(name);
  j.endArray();
  // These two keys are there for a subordinate station and left out, not null, for any other.
  if (!s.referenceStation.empty())
    j.key("reference_station").value(s.referenceStation).key("method").value(s.method);
}

// Output written in pieces: a file complete or absent.
struct Pieces {
  lib::BatchOutput& output;
  // Bytes not yet handed to the output. Nothing flushes them on destruction: a run has to call
  // flush before it finishes the output, or the tail is lost.
  std::string pending;
  void put(std::string_view bytes) {
    pending += bytes;
    // Written on in pieces of 65,536 bytes or a little more, which bounds the memory whatever the
    // length of the span.
    if (pending.size() >= (1u << 16)) flush();
  }
  void flush() {
    std::string reason;
    // A write that fails ends the run by exception, so the callers need no test after each put.
    if (!output.write(pending, reason)) throw pc::StartupFailure(reason);
    pending.clear();
  }
};

// --- predict ------------------------------------------------------------------------------

struct PlotSize {
  int width = 1600, height = 600;
};

// Read in runPredict and runPredictCurrent even where no --plot is given, so a malformed size is
// refused there too.
PlotSize plotSizeOf(const Values& v) {
  PlotSize size;
  const std::string text = optional(v, "--plot-size");
  if (text.empty()) return size;
  const size_t x = text.find('x');
  double w = 0, h = 0;
  // The text is cut at its first x: 800x600 gives 800 and 600. The tests for whole numbers and for
  // the limits come before the casts to int below.
  if (x == std::string::npos || !numberOf(text.substr(0, x), w) ||
      !numberOf(text.substr(x + 1), h) || w != std::floor(w) || h != std::floor(h) || w < 200 ||
      h < 150 || w > 10000 || h > 10000)
    throw UsageError{"--plot-size: '" + text +
                     "' is not WIDTHxHEIGHT in pixels (200x150 to "
                     "10000x10000)"};
  size.width = static_cast<int>(w);
  size.height = static_cast<int>(h);
  return size;
}

// A plot of the command's curve drawn in the zone's times at the size asked for, placed
// beside the output once the output is whole.
void renderPlot(const Setup& s, pc::CurvePlot& plot, const std::string& path, const PlotSize& size,
                lib::BatchOutput& output) {
  if (!s.zone.isUtc()) {
    // The callback gets a copy of the zone and so does not depend on the Setup it came from.
    const TimeZone zone = s.zone;
    plot.utcOffset = [zone](double t) {
      // Floor and not a plain cast: times before 1970 are negative, and -0.5 must fall in the
      // second -1, where a cast would give 0.
      return static_cast<double>(
          zone.offsetAt(Instant(std::chrono::seconds(static_cast<long long>(std::floor(t)))))
              .count());
    };
  }
  plot.width = size.width;
  plot.height = size.height;
  std::string reason, bytes;
  // The picture is first made as bytes in memory and then handed to the output, which places it
  // together with the data. Either step failing ends the run with its reason.
  if (!pc::renderCurve(plot, path, bytes, reason) || !output.attach(path, bytes, reason))
    throw pc::StartupFailure(reason);
}

// The plot, placed beside the output once the output is whole.
void drawPlot(const Setup& s, const tide::StationCurve& p, const std::vector<pc::PlotPoint>& pts,
              double startJd, double endJd, const std::string& path, const PlotSize& size,
              lib::BatchOutput& output) {
  pc::CurvePlot plot;
  const std::string unit = heightUnitName(s.station.unit);
  plot.title =
      stationTitle(s) +
      (s.referenceStation.empty() ? "" : " (secondary port of " + s.referenceStation + ")") +
      " - heights above " + referenceText(s) + " - " + s.zone.name();
  plot.valueLabel = "Height above " + s.reference + " (" + unit + ")";
  plot.valueUnits = unit;
  plot.timeLabel = "Time (" + s.zone.name() + ")";
  plot.series.push_back({stationTitle(s), pts});
  // The marks come from a search for the extremes over the same span, not from the points drawn,
  // so a high water between two samples of a coarse step is still marked at its own time and
  // height.
  for (const tide::TideExtreme& e : p.extremes(startJd, endJd))
    plot.markers.push_back({tide::unixSecondsOfJulianDay(e.jd), e.height, e.high});
  renderPlot(s, plot, path, size, output);
}

// The instants of a prediction: a list (--at) or a grid (--from, --to, --step).
struct PredictionTimes {
  bool at = false;
  // Filled for --at alone, in the order typed; times need not ascend and may repeat.
  std::vector<double> jds;
  tide::TimeGrid grid;
  // The range the predictor is built for. It may reach beyond the last row of a grid.
  double startJd = 0, endJd = 0;
  std::optional<UtcGridClock> clock;  // the grid's times in UTC, carried row to row
};

PredictionTimes predictionTimes(const Setup& s) {
  const Values& v = s.values;
  PredictionTimes times;
  times.at = v.count("--at") > 0;
  const bool range = v.count("--from") || v.count("--to") || v.count("--step");
  // Equal flags mean that both forms were given or neither. One grid option beside --at is enough
  // to be refused.
  if (times.at == range) throw UsageError{"give either --at or --from, --to and --step"};
  std::vector<double>& jds = times.jds;
  tide::TimeGrid& grid = times.grid;
  if (times.at) {
    std::string list = v.at("--at");
    size_t from = 0;
    // Runs once more after the last comma: in "T1,T2" the cuts are at 2 and at 5, the size, and
    // from = 6 ends the loop. An empty piece goes to parseTime like the others.
    while (from <= list.size()) {
      const size_t comma = std::min(list.find(',', from), list.size());
      const std::string one = list.substr(from, comma - from);
      try {
        jds.push_back(julianDayOf(parseTime(one, s.zone)));
      } catch (const TimeError& e) {
        throw UsageError{std::string("--at: ") + e.what()};
      }
      from = comma + 1;
    }
    // The instants may be in any order, so the span is their smallest and largest. The list is not
    // empty: the loop above stores one or throws.
    times.startJd = *std::min_element(jds.begin(), jds.end());
    times.endJd = *std::max_element(jds.begin(), jds.end());
    checkSpan(times.startJd, times.endJd, "--at: every instant");
  } else {
    const Instant t1 = timeOption(v, "--from", s.zone), t2 = timeOption(v, "--to", s.zone);
    std::chrono::seconds step;
    try {
      step = parseDuration(required(v, "--step"));
    } catch (const TimeError& e) {
      throw UsageError{std::string("--step: ") + e.what()};
    }
    if (t2 < t1) throw UsageError{"--to is before --from"};
    grid.startJd = julianDayOf(t1);
    // The grid counts in hours: a step of 6m is 360 seconds, that is 0.1.
    grid.stepHours = static_cast<double>(step.count()) / 3600.0;
    // The division drops the remainder, so --to is reached only by a whole number of steps. From
    // 00:00 to 01:00 by 25m it gives 2 + 1 = 3 rows, at 00:00, 00:25 and 00:50.
    grid.count = (t2 - t1) / step + 1;
    // In UTC the rows' times are carried from the first (formatUtc's text of each): the
    // grid's instants to the millisecond are t1 + k step, as the Julian days give them back
    // (their rounding, below 0.1 ms, is far from the half millisecond).
    const Instant last = t1 + (grid.count - 1) * step;
    // The first and the last row are tried. If either does not come back from its Julian day
    // exactly, there is no clock and the rows are formatted one by one from their days.
    if (s.zone.isUtc() && instantOfJulianDay(grid.startJd) == t1 &&
        instantOfJulianDay(grid.timeOf(grid.count - 1)) == last)
      times.clock.emplace(t1, step);
    times.startJd = grid.startJd;
    // The end asked for, not the last row's time: the marks of a plot are searched up to here.
    times.endJd = julianDayOf(t2);
    checkSpan(times.startJd, times.endJd, "--from and --to");
  }
  return times;
}

int runPredictCurrent(Setup& s, lib::BatchOutput& output);

int runPredict(Setup& s, lib::BatchOutput& output) {
  // The two kinds share the command's name and its options but not the columns, the predictor or
  // the heading.
  if (s.current) return runPredictCurrent(s, output);
  const Values& v = s.values;
  const PredictionTimes times = predictionTimes(s);
  const bool at = times.at;
  const std::vector<double>& jds = times.jds;
  const tide::TimeGrid& grid = times.grid;
  const double startJd = times.startJd, endJd = times.endJd;
  // A copy, because the clock moves on as rows are written while times stays constant.
  std::optional<UtcGridClock> clock = times.clock;
  const std::string plotPath = optional(v, "--plot");
  const PlotSize size = plotSizeOf(v);
  // Refused before the curve is made and the output begun: the points of a plot are all held in
  // memory, unlike the rows.
  if (!plotPath.empty() && static_cast<double>(grid.count) > kMaxPlotPoints)
    throw UsageError{"--plot draws at most 2,000,000 points: take a longer --step"};
  // Built before the output is begun, so a station refused here leaves no half-written result, and
  // before the heading, which needs the reference it sets.
  const std::unique_ptr<tide::StationCurve> curve = curveOf(s, startJd, endJd);
  const tide::StationCurve& p = *curve;
  std::string reason;
  if (!output.begin(reason)) throw pc::StartupFailure(reason);
  Pieces out{output, {}};
  std::vector<pc::PlotPoint> points;
  bool first = true;
  JsonWriter head;
  if (s.format == Format::csv) out.put("time,height\n");
  if (s.format == Format::json) {
    // The writer makes just the head of the object. The array is opened by hand so that rows can
    // be streamed into it, and the closing brackets are put after the last row.
    head.beginObject();
    jsonHead(head, s);
    out.put(head.take() + ",\"heights\":[");
  }
  if (s.format == Format::text)
    out.put(stationTitle(s) + ": heights in " + heightUnitName(s.station.unit) + " above " +
            referenceText(s) + ", times in " + s.zone.name() + " (nodal " + s.nodal + ", pace " +
            s.pace + ")\n" + methodLine(s));
  auto row = [&](double jd, double h) {
    const std::string time = formatInZone(instantOfJulianDay(jd), s.zone);
    // Tested here first so that the text of the message is not built for the rows that pass.
    if (!std::isfinite(h)) requireFinite(h, "the height at " + time);
    std::string line;
    if (s.format == Format::csv) {
      line = time + ",";
      lib::appendShortestNumber(line, h);
      line += "\n";
    } else if (s.format == Format::json) {
      // The comma stands before a row and not after it, since a streamed row cannot know whether
      // it is the last.
      line = std::string(first ? "" : ",") + "{\"time\":\"" + time + "\",\"height\":";
      lib::appendShortestNumber(line, h);
      line += "}";
    } else {
      line = time + "  " + fixedNumber(h, 3, 9) + "\n";
    }
    first = false;
    out.put(line);
    // Collected for a plot alone; otherwise the points of a long span would pile up in memory.
    if (!plotPath.empty()) points.push_back({tide::unixSecondsOfJulianDay(jd), h});
  };
  // The grid in CSV without a plot: the bytes of `row`, straight into the pending output.
  // A block is checked whole before a row of it is written, so that a height that is not
  // finite leaves nothing of the block half-written; the first block's rows go out as soon
  // as they are written, then a write per 64 KiB.
  auto csvRows = [&](std::span<const double> t, std::span<const double> h) {
    for (size_t i = 0; i < t.size(); ++i)
      if (!std::isfinite(h[i]))
        requireFinite(h[i], "the height at " + formatUtc(instantOfJulianDay(t[i])));
    // Room for the time, the longest number, the comma and the line feed. A longer time text or
    // one more column needs a larger array.
    char line[32 + lib::kShortestNumberMax + 2];
    for (size_t i = 0; i < t.size(); ++i) {
      // The clock is set whenever this function is chosen. It carries the time from row to row, so
      // the blocks must come in grid order with no row left out.
      char* end = clock->put(line);
      *end++ = ',';
      end = lib::putShortestNumber(end, h[i]);
      *end++ = '\n';
      out.pending.append(line, end);
      if (out.pending.size() >= (1u << 16)) out.flush();
    }
    if (first) out.flush();
    first = false;
  };
  if (at) {
    // The instants are evaluated singly and come out in the order they were typed.
    for (double jd : jds) row(jd, p.valueAt(jd));
  } else if (clock && s.format == Format::csv && plotPath.empty()) {
    // Taken when the text would be the same as that of row: a clock exists just for UTC, and a
    // plot needs the points that row collects.
    p.predict(grid, csvRows);
  } else {
    p.predict(grid, [&](std::span<const double> t, std::span<const double> h) {
      for (size_t i = 0; i < t.size(); ++i) row(t[i], h[i]);
    });
  }
  if (s.format == Format::json) out.put("]}\n");
  // The picture first: when it cannot be drawn, no file is written.
  if (!plotPath.empty()) drawPlot(s, p, points, startJd, endJd, plotPath, size, output);
  // The rest below 64 KiB is still pending here. It must go out before finish, which completes the
  // file.
  out.flush();
  if (!output.finish(reason)) throw pc::StartupFailure(reason);
  return pc::kExitNormal;
}

int runCurrentExtremes(Setup& s, lib::BatchOutput& output, double startJd, double endJd);
int runCurrentTable(Setup& s, lib::BatchOutput& output, double startJd, double endJd,
                    const std::string& zoneText);

// --- extremes -----------------------------------------------------------------------------

std::string extremeRow(const Setup& s, const tide::TideExtreme& e, bool& first) {
  const std::string time = formatInZone(instantOfJd(e.jd), s.zone);
  const char* type = e.high ? "high" : "low";
  std::string line;
  if (s.format == Format::csv) {
    line = time + ",";
    lib::appendShortestNumber(line, e.height);
    line += std::string(",") + type + "\n";
  } else if (s.format == Format::json) {
    // The extremes are streamed as well, so first, kept by the caller, decides on the comma before
    // the row.
    line = std::string(first ? "" : ",") + "{\"time\":\"" + time + "\",\"height\":";
    lib::appendShortestNumber(line, e.height);
    line += std::string(",\"type\":\"") + type + "\"}";
  } else {
    line = time + "  " + fixedNumber(e.height, 3, 9) + "  " + type + "\n";
  }
  first = false;
  return line;
}

int runExtremes(Setup& s, lib::BatchOutput& output) {
  const Values& v = s.values;
  const Instant t1 = timeOption(v, "--from", s.zone), t2 = timeOption(v, "--to", s.zone);
  if (t2 < t1) throw UsageError{"--to is before --from"};
  // The span is settled and checked here for both kinds of station, and then passed on to the
  // current's version.
  const double startJd = julianDayOf(t1), endJd = julianDayOf(t2);
  checkSpan(startJd, endJd, "--from and --to");
  if (s.current) return runCurrentExtremes(s, output, startJd, endJd);
  std::string reason;
  Pieces out{output, {}};
  // Begun once the station's predictor stands: at the first extreme, or after a span with none.
  bool begun = false;
  // Puts the heading of the format asked for. It may run only after curveOf, since the datum and
  // the method in the heading come from the curve.
  auto begin = [&] {
    begun = true;
    if (!output.begin(reason)) throw pc::StartupFailure(reason);
    if (s.format == Format::csv) out.put("time,height,type\n");
    if (s.format == Format::json) {
      JsonWriter head;
      head.beginObject();
      jsonHead(head, s);
      out.put(head.take() + ",\"extremes\":[");
    }
    if (s.format == Format::text)
      out.put(stationTitle(s) + ": high and low waters in " + heightUnitName(s.station.unit) +
              " above " + referenceText(s) + ", times in " + s.zone.name() + "\n" + methodLine(s));
  };
  bool first = true;
  const std::unique_ptr<tide::StationCurve> curve = curveOf(s, startJd, endJd);
  // Wrapped a second time because the search itself evaluates the curve and may meet the same
  // refusals as its making. If that happens before the first extreme, the output has not been
  // begun.
  withStationPredictor(s, [&] {
    curve->extremes(startJd, endJd, [&](const tide::TideExtreme& e) {
      if (!begun) begin();
      out.put(extremeRow(s, e, first));
    });
  });
  // A span too short for a high or low water still gives a complete result: the header alone, or
  // an empty JSON array.
  if (!begun) begin();
  if (s.format == Format::json) out.put("]}\n");
  out.flush();
  if (!output.finish(reason)) throw pc::StartupFailure(reason);
  return pc::kExitNormal;
}

// --- tide-table ---------------------------------------------------------------------------

// What the table's heading says of its zone's clocks in the year: daylight saving included
// where the offset changes within the year, else the one offset ("UTC-10:00").
std::string zoneNote(const TimeZone& zone, int year) {
  if (zone.isUtc()) return "";
  char b[32];
  std::snprintf(b, sizeof b, "%04d-01-01T00:00:00Z", year);
  const Instant first = parseTime(b);
  const std::chrono::seconds offset = zone.offsetAt(first);
  // The offset is sampled once a day against that of 1 January, and the first difference settles
  // the matter; 366 days reach the end of a leap year too.
  for (int day = 1; day <= 366; ++day)
    if (zone.offsetAt(first + std::chrono::days(day)) != offset)
      return " (local time, daylight saving included)";
  // The offset starts after the 19 characters of date and time: 2024-01-01T01:00:00+01:00 leaves
  // +01:00.
  const std::string local = formatInZone(first, zone);  // ...T..:..:..+HH:MM
  return " (local time, UTC" + local.substr(19) + " all year, no daylight saving)";
}

int yearOf(const std::string& text, const std::string& option) {
  double y = 0;
  // Whole and within 1 to 9999, tested before the cast: 2024 passes, 2024.5 and 0 do not.
  if (!numberOf(text, y) || y != std::floor(y) || y < 1 || y > 9999)
    throw UsageError{option + ": '" + text + "' is not a year from 1 to 9999"};
  return static_cast<int>(y);
}

int runTideTable(Setup& s, lib::BatchOutput& output) {
  const Values& v = s.values;
  // --tz has precedence over the station's zone. This has to come before the months are turned
  // into instants below, since midnight depends on the zone.
  if (!v.count("--tz") && !s.station.timezone.empty()) {
    try {
      s.zone = TimeZone::named(s.station.timezone);
    } catch (const TimeError& e) {
      // The zone's name comes from the station, so a bad one is a refusal of the station and not a
      // usage error as it is for --tz.
      throw StationRefused{s.stationSource + ": its timezone: " + e.what()};
    }
  }
  const bool month = v.count("--month") > 0, year = v.count("--year") > 0;
  if (month == year) throw UsageError{"give either --month YYYY-MM or --year YYYY"};
  int y = 0, m0 = 1, months = 12;
  if (month) {
    const std::string t = v.at("--month");
    double mm = 0;
    // The length is tested first, which keeps t[4] within the text. 2024-03 gives month 3; 2024-3
    // has six characters and is refused.
    if (t.size() != 7 || t[4] != '-' || !numberOf(t.substr(5), mm) || mm < 1 || mm > 12 ||
        mm != std::floor(mm))
      throw UsageError{"--month: '" + t + "' is not a month YYYY-MM"};
    y = yearOf(t.substr(0, 4), "--month");
    m0 = static_cast<int>(mm);
    months = 1;
  } else {
    y = yearOf(v.at("--year"), "--year");
  }
  // Midnight of the zone on the first of a month (13: January of the next year).
  auto firstOf = [&](int yy, int mm) {
    // Month 13 arises from --year, as 1 + 12, and from a December table, as 12 + 1; the text below
    // then names January of the following year.
    const double jd = tide::monthStartJulianDay(yy, mm);
    char b[48];
    std::snprintf(b, sizeof b, "%04d-%02d-01", mm > 12 ? yy + 1 : yy, mm > 12 ? 1 : mm);
    const std::chrono::sys_seconds reading = tide::secondOfJulianDay(jd);
    // The Julian day is read as a clock time of the zone and turned into the instant. In
    // Europe/Paris the table of March 2024 runs from 2024-02-29T23:00Z to 2024-03-31T22:00Z, 743
    // hours, as the clocks go forward in it.
    return s.zone.instantOf(reading, b);
  };
  const Instant t1 = firstOf(y, m0), t2 = firstOf(y, m0 + months);
  const double startJd = julianDayOf(t1), endJd = julianDayOf(t2);
  checkSpan(startJd, endJd,
            std::string(month ? "--month" : "--year") + ": the table in " + s.zone.name());
  if (s.current) return runCurrentTable(s, output, startJd, endJd, zoneNote(s.zone, y));
  // At most a year, about 1,400 high and low waters: held to group them by day.
  const std::unique_ptr<tide::StationCurve> curve = curveOf(s, startJd, endJd);
  // All extremes are at hand before any text is made, so a refusal during the search comes before
  // the output is touched.
  const std::vector<tide::TideExtreme> all =
      withStationPredictor(s, [&] { return curve->extremes(startJd, endJd); });
  const std::string unit = heightUnitName(s.station.unit);
  std::string text;
  JsonWriter j;
  if (s.format == Format::csv) text = "date,time,height,type\n";
  if (s.format == Format::json) {
    j.beginObject();
    jsonHead(j, s);
    j.key("days").beginArray();
  }
  if (s.format == Format::text) {
    text = "Tide table: " + stationTitle(s) + "\nHeights in " + unit + " above " +
           referenceText(s) + "; times in " + s.zone.name() + zoneNote(s.zone, y) + "\n" +
           methodLine(s);
  }
  // The day and the month last written; empty means that none is open yet.
  std::string day, monthShown;
  static const char* kMonths[] = {"January",   "February", "March",    "April",
                                  "May",       "June",     "July",     "August",
                                  "September", "October",  "November", "December"};
  for (size_t i = 0; i < all.size(); ++i) {
    const tide::TideExtreme& e = all[i];
    const std::string local = formatInZone(instantOfJd(e.jd), s.zone);  // ...THH:MM:SS+..
    // The text's day and hh:mm: the time to the nearest minute.
    const Instant toMinute(std::chrono::round<std::chrono::minutes>(instantOfJd(e.jd)));
    const std::string minute = formatInZone(toMinute, s.zone);
    // Day and hh:mm are cut from the same rounded time. A high water at 23:59:40 is shown at 00:00
    // under the next day, not at 00:00 under the day before.
    const std::string date = minute.substr(0, 10), clock = minute.substr(11, 5);
    if (s.format == Format::csv) {
      text += date + "," + local + ",";
      lib::appendShortestNumber(text, e.height);
      text += std::string(",") + (e.high ? "high" : "low") + "\n";
      continue;
    }
    if (s.format == Format::json) {
      // A new date closes the array and the object of the day before, except at the first, when
      // there is nothing to close.
      if (date != day) {
        if (!day.empty()) j.endArray().endObject();
        j.beginObject().key("date").value(date).key("extremes").beginArray();
        day = date;
      }
      j.beginObject().key("time").value(local).key("height").value(e.height);
      j.key("type").value(e.high ? "high" : "low").endObject();
      continue;
    }
    if (date.substr(0, 7) != monthShown) {
      monthShown = date.substr(0, 7);
      // The month's digits less one index the names: 03 gives 2, March.
      text += std::string("\n") + kMonths[std::stoi(date.substr(5, 2)) - 1] + " " +
              date.substr(0, 4) + "\n";
    }
    if (date != day) {
      // A day is one line of text whose end is not known until the next day starts, so the line
      // feed is put here; the last day gets its own after the loop.
      if (!day.empty()) text += "\n";
      text += date + " ";
      day = date;
    }
    text += "  " + clock + (e.high ? " High " : " Low  ") + fixedNumber(e.height, 2, 6);
  }
  if (s.format == Format::json) {
    // The last day is still open, unless there was no extreme at all. Then the days' array and the
    // outer object are closed.
    if (!day.empty()) j.endArray().endObject();
    j.endArray().endObject();
    text = j.text();
  }
  if (s.format == Format::text && !day.empty()) text += "\n";
  std::string reason;
  // The text is handed over whole, unlike the streamed commands, so no begin or finish is needed.
  if (!output.commit(text, reason)) throw pc::StartupFailure(reason);
  return pc::kExitNormal;
}

// --- datums -------------------------------------------------------------------------------

int runDatums(Setup& s, lib::BatchOutput& output) {
  const Values& v = s.values;
  // Without --from-year the years are 2000 to 2018.
  const int first = v.count("--from-year") ? yearOf(v.at("--from-year"), "--from-year") : 2000;
  // Heights above the station datum, the zero of the published datums.
  tide::StationDatumOptions options;
  // Only the convention and the pace are taken over; the zero of these heights is not for the user
  // to choose.
  options.nodal = s.options.nodal;
  options.pace = s.options.pace;
  const tide::StationDatums datums = withStationPredictor(s, [&] {
    try {
      return tide::stationDatums(s.model, s.target, first, 19, options);
    } catch (const tide::DatumSpanError& e) {
      // yearOf lets years up to 9999 through, but 19 years from 9990 would end in 10008. Such a
      // span is the option's fault and is reported under its name.
      throw UsageError{std::string("--from-year: ") + e.what()};
    }
  });
  const tide::TideDatums& d = datums.computed;
  // The order of the rows in all three formats. The names are also the keys by which the published
  // values are found.
  const std::pair<const char*, double> rows[] = {{"MHHW", d.MHHW}, {"MHW", d.MHW}, {"MTL", d.MTL},
                                                 {"MSL", d.MSL},   {"MLW", d.MLW}, {"MLLW", d.MLLW},
                                                 {"HAT", d.HAT},   {"LAT", d.LAT}};
  const std::string unit = heightUnitName(s.station.unit);
  const std::string span = std::to_string(first) + "-" + std::to_string(first + 18);
  // A subordinate's heights are above its chart datum, its mean level the computed MSL.
  std::string zero = "station datum";
  double z0 = s.station.z0;
  if (s.station.offsets) {
    // A short curve of three days, made only to ask for its method, reference station and zero.
    // Its heights are not used.
    const tide::StationCurve named(s.model, s.target, s.options, datums.span.startJd,
                                   datums.span.startJd + 3);
    s.method = named.method();
    s.referenceStation = named.referenceStation();
    zero = named.reference();
    z0 = d.MSL;
  }
  std::string text;
  if (s.format == Format::csv) {
    text = "datum,computed,published\n";
    for (const auto& [name, value] : rows) {
      // A datum that the station does not publish still has its row: the field is empty in CSV,
      // null in JSON and left out in text.
      auto it = datums.published.find(name);
      text += std::string(name) + ",";
      lib::appendShortestNumber(text, value);
      text += ",";
      if (it != datums.published.end()) lib::appendShortestNumber(text, it->second);
      text += "\n";
    }
  } else if (s.format == Format::json) {
    JsonWriter j;
    j.beginObject().key("station").value(stationTitle(s)).key("units").value(unit);
    j.key("reference").value(zero).key("z0").value(z0);
    j.key("nodal").value(s.nodal).key("pace").value(s.pace);
    j.key("without_nodal_rule").beginArray();
    for (const std::string& name : s.withoutRule) j.value(name);
    j.endArray();
    j.key("from_year").value(first).key("to_year").value(first + 18);
    if (!s.referenceStation.empty())
      j.key("reference_station").value(s.referenceStation).key("method").value(s.method);
    j.key("datums").beginArray();
    for (const auto& [name, value] : rows) {
      auto it = datums.published.find(name);
      j.beginObject().key("name").value(name).key("computed").value(value).key("published");
      if (it != datums.published.end())
        j.value(it->second);
      else
        j.null();
      j.endObject();
    }
    j.endArray().endObject();
    text = j.text();
  } else {
    text = "Tidal datums of " + stationTitle(s) + " from the prediction of " + span + " (nodal " +
           s.nodal + ", pace " + s.pace + ")\n" +
           (s.station.offsets
                ? "Heights in " + unit + " above " + zero + " (chart datum)\n" + methodLine(s)
                : "Heights in " + unit +
                      " above the station datum, the zero of the file's heights (mean sea level "
                      "Z0 = " +
                      fixedNumber(s.station.z0, 3) + " above it)\n") +
           "\nDatum    Computed   Published\n";
    for (const auto& [name, value] : rows) {
      auto it = datums.published.find(name);
      // The name takes at least six characters and a blank, and the names in rows have at most
      // four letters, so 16 bytes are enough.
      char line[16];
      std::snprintf(line, sizeof line, "%-6s ", name);
      text += line + fixedNumber(value, 3, 10);
      if (it != datums.published.end()) text += "  " + fixedNumber(it->second, 3, 10);
      text += "\n";
    }
  }
  std::string reason;
  if (!output.commit(text, reason)) throw pc::StartupFailure(reason);
  return pc::kExitNormal;
}

// --- currents -----------------------------------------------------------------------------

// "165" of a direction, degrees true, to a thousandth of a degree (a record's single
// precision, 265.79998779296875, reads 265.8).
std::string degreesText(double d) {
  return shortestNumber(std::round(d * 1000) / 1000);
}

// The mean flow in the events: the station's, or a subordinate's reference's (station's units).
double meanFlowOf(const Setup& s) {
  // In the station's unit: whoever shows it multiplies by speedFactor. A station without current
  // constants has a flow of nought.
  const Station& constants = s.target.reference ? *s.target.reference : s.station;
  return constants.current ? constants.current->meanFlow : 0.0;
}

// For a subordinate current station: the line that names its reference and the method.
std::string currentMethodLine(const Setup& s) {
  return s.referenceStation.empty() ? std::string()
                                    : "Subordinate current station: " + s.method + "\n";
}

// The conventions of a current station's speeds, for the text's heading.
std::string currentConventions(const Setup& s) {
  const tide::CurrentPrediction& c = *s.current;
  // The text must go on starting with a small s: runCurrentTable cuts the first letter off and
  // puts a capital in its place.
  std::string t =
      "speeds in " + std::string(tide::speedUnitName(s.speedUnit)) +
      ", positive in flood (towards " + degreesText(c.floodDirection) +
      " degrees true), negative in ebb (towards " + degreesText(c.ebbDirection) +
      " degrees true), " + (s.target.reference ? "the reference's mean flow " : "the mean flow ") +
      shortestNumber(std::round(meanFlowOf(s) * s.speedFactor * 1e6) / 1e6) + " included";
  if (c.squared) t += "; a hydraulic current: sign times square root of its knots squared";
  return t;
}

void currentJsonHead(JsonWriter& j, const Setup& s) {
  // Leaves the object open for the events or speeds, like jsonHead. The mean flow is converted but
  // not rounded here, whereas the text's heading rounds it to six decimals.
  const tide::CurrentPrediction& c = *s.current;
  j.key("station").value(stationTitle(s)).key("kind").value("current");
  j.key("units").value(tide::speedUnitName(s.speedUnit));
  j.key("flood_direction").value(c.floodDirection).key("ebb_direction").value(c.ebbDirection);
  j.key("mean_flow").value(meanFlowOf(s) * s.speedFactor);
  j.key("direction").value("degrees true, towards");
  j.key("time_zone").value(s.zone.name()).key("nodal").value(s.nodal);
  if (!s.referenceStation.empty())
    j.key("reference_station").value(s.referenceStation).key("method").value(s.method);
}

std::vector<tide::CurrentEvent> currentEventsOf(const Setup& s, double startJd, double endJd);

// The speed along the flood axis drawn with flood above nought and ebb below, the
// strongest flood and ebb marked; placed beside the output once it is whole.
void drawCurrentPlot(const Setup& s, const std::vector<pc::PlotPoint>& pts, double startJd,
                     double endJd, const std::string& path, const PlotSize& size,
                     lib::BatchOutput& output) {
  const tide::CurrentPrediction& c = *s.current;
  const std::string unit = tide::speedUnitName(s.speedUnit);
  pc::CurvePlot plot;
  plot.title = stationTitle(s) + " - flood (+) towards " + degreesText(c.floodDirection) +
               " deg true, ebb (-) towards " + degreesText(c.ebbDirection) + " deg true - " +
               s.zone.name();
  plot.valueLabel = "Ebb (-) / flood (+) speed along the flood axis (" + unit + ")";
  plot.valueUnits = unit;
  plot.timeLabel = "Time (" + s.zone.name() + ")";
  plot.series.push_back({"speed along the flood axis", pts});
  // A line at nought from the first point to the last. An empty list has no front or back to take
  // the times from.
  if (!pts.empty())
    plot.series.push_back({"slack (0)", {{pts.front().time, 0.0}, {pts.back().time, 0.0}}});
  // Only the strongest flood and ebb are marked; slacks lie on the line at nought and the minima
  // are left out. The speeds have already been converted, as those of the points have.
  for (const tide::CurrentEvent& e : currentEventsOf(s, startJd, endJd))
    if (e.type == tide::CurrentEventType::maxFlood || e.type == tide::CurrentEventType::maxEbb)
      plot.markers.push_back({tide::unixSecondsOfJulianDay(e.jd), e.speed,
                              e.type == tide::CurrentEventType::maxFlood});
  renderPlot(s, plot, path, size, output);
}

int runPredictCurrent(Setup& s, lib::BatchOutput& output) {
  const Values& v = s.values;
  // Tested before the times are read: no choice of times would help, and the message points to the
  // commands that do work.
  if (s.target.reference)
    throw StationRefused{
        s.stationSource + ": a subordinate current station (" + s.method +
        "): its offsets give its slacks and its strongest flood and ebb only, no speeds "
        "between them; 'extremes' and 'tide-table' give its events, or predict its reference " +
        s.referenceStation};
  const PredictionTimes times = predictionTimes(s);
  const std::string plotPath = optional(v, "--plot");
  const PlotSize size = plotSizeOf(v);
  if (!plotPath.empty() && static_cast<double>(times.grid.count) > kMaxPlotPoints)
    throw UsageError{"--plot draws at most 2,000,000 points: take a longer --step"};
  std::vector<pc::PlotPoint> points;
  const tide::CurrentPrediction& c = *s.current;
  // With east and north constants the predictor yields two components, otherwise one value along
  // the axis. The choice decides the columns, the predictor and how row reads its arguments.
  const bool rotary = c.eastNorth.has_value();
  // Made before the output is begun, so that a refusal leaves nothing written.
  const tide::TidePredictor p = withStationPredictor(
      s, [&] { return tide::currentPredictor(s.model, c, rotary, times.startJd, times.endJd); });
  std::string reason;
  if (!output.begin(reason)) throw pc::StartupFailure(reason);
  Pieces out{output, {}};
  bool first = true;
  if (s.format == Format::csv)
    out.put(rotary ? "time,u,v,speed,direction\n" : "time,speed,direction\n");
  if (s.format == Format::json) {
    JsonWriter head;
    head.beginObject();
    currentJsonHead(head, s);
    out.put(head.take() + ",\"speeds\":[");
  }
  if (s.format == Format::text)
    out.put(stationTitle(s) + ": " +
            (rotary ? "u east, v north, speed and direction (towards, degrees true); " +
                          currentConventions(s) + " along the flood axis"
                    : "the current along its axis: " + currentConventions(s)) +
            "; times in " + s.zone.name() + " (nodal " + s.nodal + ")\n");
  auto number = [](std::string& line, double x) { lib::appendShortestNumber(line, x); };
  // One instant: the speed along the axis x, or u and v of a rotary current.
  auto row = [&](double jd, double a, double b) {
    const std::string time = formatInZone(instantOfJulianDay(jd), s.zone);
    double u = 0, vv = 0, speed = 0, direction = 0;
    if (rotary) {
      // The two components are converted first and the speed is taken from them, so the row agrees
      // with itself: u = 3 and v = 4 give a speed of 5. The speed of a rotary current has no sign;
      // its direction tells where it goes.
      u = a * s.speedFactor;
      vv = b * s.speedFactor;
      speed = std::hypot(u, vv);
      direction = tide::flowDirection(u, vv);
    } else {
      // The root of a squared current is defined in its own unit, so it is taken before the
      // conversion: -4 becomes -2 and is then multiplied by the factor. Converting first would put
      // the factor under the root.
      speed = tide::currentSpeed(a, c.squared) * s.speedFactor;
      // Exactly nought is given the flood direction.
      direction = speed >= 0 ? c.floodDirection : c.ebbDirection;
    }
    // One test serves both kinds: a component that is not finite makes the hypotenuse not finite
    // as well.
    if (!std::isfinite(speed)) requireFinite(speed, "the speed at " + time);
    std::string line;
    if (s.format == Format::csv) {
      line = time + ",";
      if (rotary) {
        number(line, u);
        line += ",";
        number(line, vv);
        line += ",";
      }
      number(line, speed);
      line += ",";
      number(line, direction);
      line += "\n";
    } else if (s.format == Format::json) {
      line = std::string(first ? "" : ",") + "{\"time\":\"" + time + "\",";
      if (rotary) {
        line += "\"u\":";
        number(line, u);
        line += ",\"v\":";
        number(line, vv);
        line += ",";
      }
      line += "\"speed\":";
      number(line, speed);
      line += ",\"direction\":";
      number(line, direction);
      line += "}";
    } else {
      line = time + "  ";
      if (rotary) line += fixedNumber(u, 3, 8) + "  " + fixedNumber(vv, 3, 8) + "  ";
      line += fixedNumber(speed, 3, 8) + "  " + fixedNumber(direction, 1, 6) + "\n";
    }
    first = false;
    out.put(line);
    if (!plotPath.empty()) {
      // The speed along the flood axis: positive in flood, negative in ebb.
      const double th = c.floodDirection * 3.14159265358979323846 / 180;
      // The projection of the flow on the flood axis, whose angle is counted from north: for a
      // flood towards 90 degrees the sine is 1 and the cosine nearly 0, which leaves u.
      points.push_back({tide::unixSecondsOfJulianDay(jd),
                        rotary ? u * std::sin(th) + vv * std::cos(th) : speed});
    }
  };
  if (times.at) {
    // The second component is asked for only where the current is rotary; otherwise row ignores
    // its last argument.
    for (double jd : times.jds) row(jd, p.valueAt(jd, 0), rotary ? p.valueAt(jd, 1) : 0.0);
  } else if (rotary) {
    // Both components come in the same blocks, east in the first column and north in the second,
    // the order in which row takes them.
    p.predictComponents(times.grid, [&](std::span<const double> t,
                                        std::span<const std::span<const double>> columns) {
      for (size_t i = 0; i < t.size(); ++i) row(t[i], columns[0][i], columns[1][i]);
    });
  } else {
    p.predict(times.grid, [&](std::span<const double> t, std::span<const double> x) {
      for (size_t i = 0; i < t.size(); ++i) row(t[i], x[i], 0.0);
    });
  }
  if (s.format == Format::json) out.put("]}\n");
  // The picture first: when it cannot be drawn, no file is written.
  if (!plotPath.empty())
    drawCurrentPlot(s, points, times.startJd, times.endJd, plotPath, size, output);
  out.flush();
  if (!output.finish(reason)) throw pc::StartupFailure(reason);
  return pc::kExitNormal;
}
std::vector<tide::CurrentEvent> currentEventsOf(const Setup& s, double startJd, double endJd) {
  std::vector<tide::CurrentEvent> all = withStationPredictor(s, [&] {
    // A subordinate has no constants to search: the reference's events are found and moved by this
    // station's offsets.
    if (s.target.reference)
      return tide::subordinateStationCurrentEvents(s.model, *s.target.reference, *s.station.offsets,
                                                   s.options, startJd, endJd);
    return tide::stationCurrentEvents(s.model, s.station, s.options, startJd, endJd);
  });
  // The one place where event speeds are converted. Callers must not apply speedFactor again.
  for (tide::CurrentEvent& e : all) e.speed *= s.speedFactor;
  return all;
}

bool isSlack(const tide::CurrentEvent& e) {
  return e.type == tide::CurrentEventType::slackBeforeFlood ||
         e.type == tide::CurrentEventType::slackBeforeEbb;
}

// The direction of an event's flow, degrees true; none at slack.
std::optional<double> eventDirection(const Setup& s, const tide::CurrentEvent& e) {
  // At slack the water has no direction, and the small remainder of a computed speed would pick
  // one by its sign at random.
  if (isSlack(e)) return std::nullopt;
  // Goes by the sign of the speed, not by the name of the event.
  return e.speed >= 0 ? s.current->floodDirection : s.current->ebbDirection;
}

// A CSV or JSON row of an event (the CSV's fields after its leading ones).
std::string currentEventFields(const Setup& s, const tide::CurrentEvent& e, bool json,
                               const std::string& time) {
  // The CSV row ends with its line feed, while the JSON object comes bare and the caller sets the
  // commas. At slack the direction is null in JSON and an empty field in CSV, so the columns do
  // not shift.
  const std::optional<double> d = eventDirection(s, e);
  std::string line;
  if (json) {
    line = "{\"time\":\"" + time + "\",\"speed\":";
    lib::appendShortestNumber(line, e.speed);
    line += ",\"direction\":";
    if (d)
      lib::appendShortestNumber(line, *d);
    else
      line += "null";
    line += std::string(",\"type\":\"") + tide::currentEventName(e.type) + "\"}";
    return line;
  }
  line = time + ",";
  lib::appendShortestNumber(line, e.speed);
  line += ",";
  if (d) lib::appendShortestNumber(line, *d);
  line += std::string(",") + tide::currentEventName(e.type) + "\n";
  return line;
}

// "max flood" of max_flood.
std::string eventWords(const tide::CurrentEvent& e) {
  std::string w = tide::currentEventName(e.type);
  for (char& c : w)
    if (c == '_') c = ' ';
  return w;
}

int runCurrentExtremes(Setup& s, lib::BatchOutput& output, double startJd, double endJd) {
  // The events are computed whole before any text is made, so a refusal reaches the user with
  // nothing written.
  const std::vector<tide::CurrentEvent> all = currentEventsOf(s, startJd, endJd);
  std::string text;
  if (s.format == Format::csv) text = "time,speed,direction,type\n";
  JsonWriter head;
  if (s.format == Format::json) {
    head.beginObject();
    currentJsonHead(head, s);
    text = head.take() + ",\"events\":[";
  }
  if (s.format == Format::text)
    text = stationTitle(s) + ": slacks, flood and ebb; " + currentConventions(s) + "; times in " +
           s.zone.name() + "\n" + currentMethodLine(s);
  bool first = true;
  for (const tide::CurrentEvent& e : all) {
    const std::string time = formatInZone(instantOfJd(e.jd), s.zone);
    if (s.format == Format::text) {
      const std::optional<double> d = eventDirection(s, e);
      // A slack gets blanks as wide as the speed and the direction, eight and six, so that the
      // event's name stays in its column.
      text += time + "  " + (isSlack(e) ? std::string(8, ' ') : fixedNumber(e.speed, 3, 8)) + "  " +
              (d ? fixedNumber(*d, 1, 6) : std::string(6, ' ')) + "  " + eventWords(e) + "\n";
      continue;
    }
    // currentEventFields gives no comma of its own; CSV rows need none between them.
    if (s.format == Format::json && !first) text += ",";
    text += currentEventFields(s, e, s.format == Format::json, time);
    first = false;
  }
  if (s.format == Format::json) text += "]}\n";
  std::string reason;
  if (!output.commit(text, reason)) throw pc::StartupFailure(reason);
  return pc::kExitNormal;
}

int runCurrentTable(Setup& s, lib::BatchOutput& output, double startJd, double endJd,
                    const std::string& zoneText) {
  const std::vector<tide::CurrentEvent> all = currentEventsOf(s, startJd, endJd);
  std::string text;
  JsonWriter j;
  if (s.format == Format::csv) text = "date,time,speed,direction,type\n";
  if (s.format == Format::json) {
    j.beginObject();
    currentJsonHead(j, s);
    j.key("days").beginArray();
  }
  // currentConventions starts with "speeds in"; as it opens a line here, its first letter is
  // replaced by a capital.
  if (s.format == Format::text)
    text = "Current table: " + stationTitle(s) + "\nS" + currentConventions(s).substr(1) +
           "\nTimes in " + s.zone.name() + zoneText + "\n" + currentMethodLine(s);
  std::string day;
  for (const tide::CurrentEvent& e : all) {
    const std::string local = formatInZone(instantOfJd(e.jd), s.zone);
    // The day heading and hh:mm are taken from the time rounded to the minute, as in runTideTable,
    // so an event at 23:59:40 goes under the next day as 00:00.
    const Instant toMinute(std::chrono::round<std::chrono::minutes>(instantOfJd(e.jd)));
    const std::string minute = formatInZone(toMinute, s.zone);
    const std::string date = minute.substr(0, 10), clock = minute.substr(11, 5);
    if (s.format == Format::csv) {
      // The date comes in front as the leading field, and the row's line feed comes from
      // currentEventFields.
      text += date + "," + currentEventFields(s, e, false, local);
      continue;
    }
    const std::optional<double> d = eventDirection(s, e);
    if (s.format == Format::json) {
      // The previous day's array and object are closed before the next is opened; the last one is
      // closed after the loop.
      if (date != day) {
        if (!day.empty()) j.endArray().endObject();
        j.beginObject().key("date").value(date).key("events").beginArray();
        day = date;
      }
      j.beginObject().key("time").value(local).key("speed").value(e.speed).key("direction");
      if (d)
        j.value(*d);
      else
        j.null();
      j.key("type").value(tide::currentEventName(e.type)).endObject();
      continue;
    }
    if (date != day) {
      text += "\n" + date + "\n";
      day = date;
    }
    char words[24];
    // Pads the name to 19 characters so that the speeds line up. The longest, "slack before
    // flood", has 18 and fits the array with room to spare.
    std::snprintf(words, sizeof words, "%-19s", eventWords(e).c_str());
    text += "  " + clock + "  " +
            (isSlack(e) ? eventWords(e)
                        : words + fixedNumber(e.speed, 2, 6) + "  " + fixedNumber(*d, 0, 3)) +
            "\n";
  }
  if (s.format == Format::json) {
    if (!day.empty()) j.endArray().endObject();
    j.endArray().endObject();
    text = j.text();
  }
  std::string reason;
  if (!output.commit(text, reason)) throw pc::StartupFailure(reason);
  return pc::kExitNormal;
}

// --- help ---------------------------------------------------------------------------------

std::string commonHelp() {
  // The descriptions are set at column 19, the width also passed to dataOptionHelp; a new option
  // has to keep to it to line up.
  return "  --station STATION a station file (the suite's JSON or CSV, a national\n"
         "                   service's harmonic-constituents JSON or an open tide\n"
         "                   database's record; - reads standard input), else the id\n"
         "                   (noaa/9414290, tcd/9414290) or the name (Brest: letter case\n"
         "                   and accents aside) of a station of the catalogues, then of\n"
         "                   the installed TCD files (xtide-data's, HFILE_PATH's); a name\n"
         "                   that several stations of a catalogue have is refused, their\n"
         "                   ids listed. A subordinate station (secondary port) is\n"
         "                   predicted from its reference (found the same way) with its\n"
         "                   offsets\n"
         "  --catalogue PATH a catalogue asked before the shipped one (repeatable, in\n"
         "                   order): the suite's catalogue file, a JSON catalogue, a\n"
         "                   harmonics file in TCD format (.tcd), or a folder of station\n"
         "                   files; see '... stations --help'\n"
         "  --units UNIT     heights in m or ft (0.3048 m to the foot), a current's\n"
         "                   speeds in kn, m/s or cm/s; default the station's own\n" +
         dataOptionHelp(19) +
         "  --nodal NAME     f and u of the constituents: formulas (the standard\n"
         "                   formulas, as national services analyse the constants they\n"
         "                   publish), satellites (the data files' satellites, latitude\n"
         "                   factors at the station's latitude), omit or fixed; default:\n"
         "                   the station file's \"nodal\", else formulas\n"
         "  --pace NAME      u and f at every time (every), once per UT day at its noon\n"
         "                   (daily), once at the middle of the span (interval) or once\n"
         "                   per UT calendar year at its middle (yearly, as published\n"
         "                   yearly tables are used); default: yearly under formulas,\n"
         "                   every under the others; V0 is always the instant's\n"
         "  --strict         refuse a station file with a constituent the suite lacks\n"
         "                   (otherwise skipped, told on standard error with its\n"
         "                   amplitude)\n"
         "  --format FORMAT  csv (default), json or text\n"
         "  --output FILE    write there instead of standard output, whole or not at all\n"
         "                   (- is standard output)\n"
         "Exit status: 0 done, 1 a data file cannot be read or a result would not be\n"
         "finite (error 6, overflow: nothing is written), 2 the station file is\n"
         "refused (unreadable, no amplitudes, a constituent skipped under --strict,\n"
         "a subordinate whose reference cannot be found, the speeds between a\n"
         "subordinate current station's events, the heights or datums of a current\n"
         "station), 4 the output cannot be\n"
         "written, 64 bad command line.\n"
         "A current station (kind current): speeds along its flood axis, the mean\n"
         "flow included, positive in flood and negative in ebb, directions in degrees\n"
         "true towards which the water flows; with both axes also u east and v north\n"
         "(--units kn, m/s or cm/s: 1852/3600 m/s to the knot; default the station's).\n"
         "A subordinate current station: its reference current's slacks and strongest\n"
         "flood and ebb moved by its time offsets, the speeds times its ratios, in its\n"
         "own directions (extremes, tide-table; predict refuses it: no speeds between).\n"
         "  --bin N          the depth bin of a service file of current constants that\n"
         "                   holds several\n";
}

std::string timesHelp() {
  return "Times: ISO 8601 (2024-03-09T12:00:00Z, 2024-03-09T12:00:00.5+01:00,\n"
         "2024-03-09T12:00 in --tz) or a date (2024-03-09, 2024/03/09: midnight in --tz),\n"
         "years 1 to 9999, dates in the Julian calendar before 1582-10-15.\n"
         "Durations: 30s, 6m, 1h, 1d, 1h30m. --tz ZONE: an IANA name (Europe/Paris),\n"
         "daylight saving included; times out are ISO 8601 with the zone's offset\n"
         "(default UTC).\n";
}

std::string helpOf(const std::string& p, const std::string& command) {
  // Joined into the help of the three commands that take --datum; that of datums goes without it.
  const std::string datum =
      "  --datum NAME     heights above that datum of the station file, a level (not\n"
      "                   an interval or a range: HWI, LWI, GT, MN, DHQ, DLQ); chart:\n"
      "                   its chart datum; msl: mean sea level. Default: above mean\n"
      "                   sea level, the file's Z0 taken off (tide-table: the chart\n"
      "                   datum)\n";
  if (command == "predict")
    return "Usage: " + p + " --station FILE\n" + std::string("    ") +
           "(--from T1 --to T2 --step DUR | --at T[,...]) [options]\n" +
           "Heights of the tide at a station: CSV time,height, the heights as shortest\n"
           "round-trip numbers. Streamed: any span in bounded memory.\n\n" +
           commonHelp() + datum +
           "  --tz ZONE        times in and out in the zone\n"
           "  --plot FILE      also draw the curve, the high and low waters marked, as PNG\n"
           "                   or SVG by the extension (at most 2,000,000 points); of a\n"
           "                   current its speed along the flood axis, flood above nought\n"
           "                   and ebb below, the strongest flood and ebb marked\n"
           "  --plot-size WxH  the picture's size in pixels (default 1600x600)\n\n" +
           timesHelp();
  if (command == "extremes")
    return "Usage: " + p + " --station FILE --from T1 --to T2 [options]\n" +
           "High and low waters: CSV time,height,type (time to the second, type high or\n"
           "low); of a current station CSV time,speed,direction,type (slack_before_flood,\n"
           "max_flood, slack_before_ebb, max_ebb, min_flood, min_ebb). Double high and low waters "
           "are kept. Ripple rule: two adjacent turning\n"
           "points whose heights differ by less than 1e-4 of the station's largest range\n"
           "(2 sum H) are both dropped: a hump of the curve smaller than that is no high\n"
           "and low water.\n\n" +
           commonHelp() + datum + "  --tz ZONE        times in and out in the zone\n\n" +
           timesHelp();
  if (command == "tide-table")
    return "Usage: " + p + " --station FILE\n" + std::string("    ") +
           "(--month YYYY-MM | --year YYYY) [options]\n" +
           "A tide table: per day the times and heights of the high and low waters in\n"
           "local time, the station, datum and time zone in its heading (text; CSV\n"
           "date,time,height,type and JSON as rows). At most a year. Heights above\n"
           "the station's chart datum, about mean sea level where it names none.\n\n" +
           commonHelp() + datum +
           "  --tz ZONE        the table's time zone; default the station's timezone,\n"
           "                   else UTC\n";
  return "Usage: " + p + " --station FILE [--from-year YEAR] [options]\n" +
         "Tidal datums MHHW, MHW, MTL, MSL, MLW, MLLW, HAT and LAT from a prediction of\n"
         "19 years (the 18.6-year nodal cycle covered), streamed, beside the station\n"
         "file's published datums. All are heights above the station datum, the zero\n"
         "the file's heights are given from (its mean sea level is Z0 above it).\n\n" +
         commonHelp() + "  --from-year YEAR the first of the 19 years, 1 to 9981 (default 2000)\n";
}

}  // namespace

bool isPredictionCommand(const std::string& name) {
  // These names must agree with runPredictionCommand, which takes any name other than the first
  // three for datums, both in its options and in its run. A command added here alone would run as
  // datums.
  return name == "predict" || name == "extremes" || name == "tide-table" || name == "datums";
}

std::string predictionCommandsHelp(const CaseBuild& b) {
  const std::string p = b.programName;
  return "  " + p + " predict --station FILE --from T1 --to T2 --step 6m [...]\n" +
         "      heights of the tide at a station, or a current station's speeds (or\n"
         "      --at T,...; --plot FILE.png)\n  " +
         p +
         " extremes --station FILE --from T1 --to T2 [...]\n"
         "      its high and low waters, or a current's slacks, flood and ebb\n  " +
         p + " tide-table --station FILE --month YYYY-MM [...]\n" +
         "      a tide table of a month or a year (--year YYYY)\n  " + p +
         " datums --station FILE [--from-year YEAR]\n"
         "      tidal datums from 19 years of prediction\n"
         "See '" +
         p + " predict --help' and the others' --help.\n";
}

int runPredictionCommand(int argc, char** argv, const CaseBuild& build) {
  // The command is expected in argv[1], so the caller must have made sure that it is there; the
  // options are read from argv[2] on.
  const std::string command = argv[1];
  Setup s;
  s.program = std::string(build.programName) + " " + command;
  lib::BatchOutput output;
  try {
    // --strict takes no value: taken out before the options are read.
    std::vector<char*> args(argv, argv + argc);
    // Starts behind the program and the command. erase returns the element after the one removed,
    // so the iterator moves on by itself in that case, and a repeated --strict is taken out too.
    for (auto it = args.begin() + 2; it != args.end();)
      if (std::strcmp(*it, "--strict") == 0) {
        s.strict = true;
        it = args.erase(it);
      } else {
        ++it;
      }
    // Taken out beforehand because the option may be repeated and its order counts, while the map
    // of values keeps one text per name.
    s.catalogues = takeCatalogueOptions(args, 2);
    std::vector<std::string> known = {"--data",  "--station", "--format", "--output",
                                      "--nodal", "--pace",    "--units"};
    // Each command is given just the options it understands. Datums takes neither --datum nor
    // --tz, as its zero is fixed and it prints no times.
    if (command == "predict")
      known.insert(known.end(), {"--from", "--to", "--step", "--at", "--datum", "--tz", "--plot",
                                 "--plot-size", "--bin"});
    else if (command == "extremes")
      known.insert(known.end(), {"--from", "--to", "--datum", "--tz", "--bin"});
    else if (command == "tide-table")
      known.insert(known.end(), {"--month", "--year", "--datum", "--tz", "--bin"});
    else
      known.insert(known.end(), {"--from-year"});
    lib::BatchOptions options =
        lib::readBatchOptions(static_cast<int>(args.size()), args.data(), 2, known);
    // Answered before the model and the station are read, so the help works without any data
    // files.
    if (options.help) {
      std::fputs(helpOf(s.program, command).c_str(), stdout);
      return pc::kExitNormal;
    }
    s.values = std::move(options.values);
    // The functions above take an empty text to mean that the option was not given. An empty value
    // let through would be ignored in silence.
    for (const auto& [name, value] : s.values)
      if (value.empty()) throw UsageError{name + " needs a value"};
    // Set before readSetup, which chooses the default datum by it.
    s.tideTable = command == "tide-table";
    readSetup(s, command != "datums");
    // The files read are registered before prepare is called, so that it can refuse an output path
    // that is one of them.
    for (const char* name : {"TIDE3X.DAT", "TIDE3Y.DAT"})
      output.readsDataFile(s.dataDirectory, name);
    output.readsDataFile(s.dataDirectory, tide::kLibraryConstituentFile);
    // The output is never a file the run reads: the station file, or the catalogues.
    auto reads = [&](const std::string& file) {
      // The folder keeps its slash, so a file in the root has "/" and not an empty name: a/b.json
      // gives "a/" and "b.json", while a plain b.json is taken to lie in ".".
      const size_t slash = file.rfind('/');
      output.readsDataFile(slash == std::string::npos ? "." : file.substr(0, slash + 1),
                           file.substr(slash == std::string::npos ? 0 : slash + 1));
    };
    if (!s.stationFromFile) {
      // A station found by id or name may have come from any of the catalogues, so all of their
      // files are registered.
      for (const std::string& file : catalogueFiles(s.catalogues, s.dataDirectory)) reads(file);
    } else if (const std::string station = s.values.at("--station"); station != "-") {
      reads(station);
    }
    std::string reason;
    // Done before the prediction, so that an output that cannot be written is known before a long
    // run and not after it.
    if (!output.prepare(optional(s.values, "--output"), reason)) {
      tell(s.program, reason);
      return pc::kExitCouldNotStart;
    }
    // The plot obeys the output's rules: never a file the run reads, placed only with it.
    if (const std::string plot = optional(s.values, "--plot");
        !plot.empty() &&
        (!pc::checkPlotFileName(plot, reason) || !output.prepareAttachment(plot, reason))) {
      tell(s.program, reason);
      return pc::kExitCouldNotStart;
    }
    if (command == "predict") return runPredict(s, output);
    if (command == "extremes") return runExtremes(s, output);
    if (command == "tide-table") return runTideTable(s, output);
    // What remains is datums, by the list in isPredictionCommand.
    return runDatums(s, output);
  } catch (const StationRefused& e) {
    // The handlers go from the particular to the general: a refused station first, then times that
    // no option wrapper has caught, then other invalid arguments, which are put down to the data.
    tell(s.program, e.message);
    return pc::kExitDataHalt;
  } catch (const TimeError& e) {
    tell(s.program, e.what());
    return pc::kExitUsage;
  } catch (const std::invalid_argument& e) {
    tell(s.program, e.what());
    return pc::kExitDataHalt;
  } catch (...) {
    // Usage errors, failures of the output and the run-time errors of the data files end here, in
    // the handler shared with the other batch commands.
    return batch::endOfRun(s.program, std::current_exception());
  }
}

}  // namespace batch
