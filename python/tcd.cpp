/*
 * Reads harmonics files in TCD format for Python, either one station as a helixor.Station or a
 * listing of a file's stations as dicts. Both paths check their arguments, take the constituent
 * model of the data directory and open a new tcd::TcdStationSource on it, so nothing is kept
 * between calls. The listing includes subordinate and current stations, which readTcd() refuses
 * because the prediction cannot use them.
 */
#include "python/tcd.h"

#include <pybind11/stl.h>

#include <string>

#include "helixor/core/usecases/find_station.h"
#include "python/prediction.h"
#include "tcd/installed_files.h"
#include "tcd/tcd_source.h"

namespace py = pybind11;

namespace pyhelixor {

namespace {

std::string pathOf(py::handle path) {
  if (!py::isinstance<py::str>(path) && !py::isinstance<py::bytes>(path) &&
      !py::hasattr(path, "__fspath__"))
    throw py::value_error("path: a str, bytes or os.PathLike is needed");
  const std::string name = py::module_::import("os").attr("fsencode")(path).cast<std::string>();
  // os.fsencode lets a NUL through, but a C file function ends the name there: "a.tcd", a NUL and
  // "b" would open a.tcd. The check is made on the encoded bytes, the form that is opened.
  if (name.find('\0') != std::string::npos)
    throw py::value_error("path: the file name holds a NUL character");
  return name;
}

// Accepts the two bool objects and nothing else, so 1, None or "no" is an error and not a truth
// value. True is a single object in Python, which makes comparing pointers enough.
bool strictOf(py::handle value) {
  if (!PyBool_Check(value.ptr())) throw py::value_error("strict: True or False is needed");
  return value.ptr() == Py_True;
}

const char* kindName(const tide::Station& s) {
  return s.kind == tide::StationKind::current ? "current" : "tide";
}

py::object readTcd(py::handle path, py::handle station, py::handle strict, py::handle data) {
  const std::string file = pathOf(path);
  if (!py::isinstance<py::str>(station)) throw py::value_error("station: a str is needed");
  const bool isStrict = strictOf(strict);
  // The source works on a reference to the model, so this shared pointer has to stay in scope for
  // as long as the source is used.
  const auto model = stationModel(data);
  const tcd::TcdStationSource source(file, *model);
  // A tide::StationFileError becomes helixor.StationFileError (a ValueError).
  tide::Station s = tide::findStation(&source, station.cast<std::string>(), nullptr);
  // Names both file and station in the messages below, as in "h.tcd: tcd/9414290". It is a
  // separate string built before `s` is moved from, so it is still valid in the last call.
  const std::string where = file + ": " + s.id;
  // Comes before the checks of the station's kind, so under strict a station with skipped
  // constituents fails for that reason first, even if it is also subordinate. Without strict the
  // skipped ones stay in `s`, and stationObject() warns of them.
  if (isStrict) tcd::refuseSkipped(s, where);
  if (s.offsets)
    throw tide::StationFileError(where + ": a subordinate station (offsets from " +
                                 s.offsets->reference +
                                 "): its offsets are not applied yet; predict the reference");
  if (s.kind == tide::StationKind::current)
    throw tide::StationFileError(where + ": a current station (speeds in " + s.currentUnits +
                                 "): the prediction gives tide heights only");
  // `data` must be the same handle that gave the model above, since stationObject() expects a
  // station resolved against stationModel(data).
  return stationObject(std::move(s), where, data);
}

py::list tcdStations(py::handle path, py::handle data) {
  const std::string file = pathOf(path);
  const auto model = stationModel(data);
  const tcd::TcdStationSource source(file, *model);
  py::list out;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const tide::Station& s = source.at(i);
    py::dict d;
    d["id"] = s.id;
    d["name"] = s.name;
    d["kind"] = kindName(s);
    d["type"] = s.offsets ? "subordinate" : "reference";
    d["reference"] = s.offsets ? py::object(py::str(s.offsets->reference)) : py::none();
    d["latitude"] = s.latitude ? py::object(py::float_(*s.latitude)) : py::none();
    d["longitude"] = s.longitude ? py::object(py::float_(*s.longitude)) : py::none();
    d["timezone"] = s.timezone;
    // A current's speeds have their own unit text, while a height's unit is an enumerated value
    // that needs its name looked up. The std::string around that name gives both branches one
    // type.
    d["units"] = s.kind == tide::StationKind::current ? s.currentUnits
                                                      : std::string(tide::heightUnitName(s.unit));
    out.append(d);
  }
  return out;
}

}  // namespace

void defineTcd(py::module_& m) {
  m.def("read_tcd", &readTcd, py::arg("path"), py::arg("station"), py::arg("strict") = false,
        py::arg("data") = py::none(),
        R"(read_tcd(path, station, strict=False, data=None)
--

The station of a harmonics file in TCD format (read through libtcd) that `station` names:
its id ("tcd/" and the record's station id, "tcd/9414290", or its name where it has none)
or its name (letter case aside; a name several stations have is refused, their ids
listed). Its constants are the file's amplitudes (in its units, feet or metres) and
epochs, made Greenwich phase lags from the standard time of its zone offset; its datums
the file's datum (MLLW, 0) and MSL (its datum offset). Constituents the suite's model
lacks are skipped with a SkippedConstituentWarning; strict=True raises ValueError
instead. Returns a helixor.Station.

Raises helixor.StationFileError (a ValueError) for a file that cannot be opened or is no
TCD file, a station it does not have, and a subordinate or current station (their offsets
and speeds are not predicted yet). tcd_stations() lists a file's stations;
installed_tcd_files() the installed files.)");
  m.def("tcd_stations", &tcdStations, py::arg("path"), py::arg("data") = py::none(),
        R"(tcd_stations(path, data=None)
--

The stations of a harmonics file in TCD format, in the file's order, as dicts: "id",
"name", "kind" ("tide" or "current"), "type" ("reference" or "subordinate"), "reference"
(a subordinate's reference's id, else None), "latitude", "longitude" (degrees, None where
the file gives none), "timezone" (IANA name) and "units" ("ft", "m", or a current's
"knots").)");
  // The search places are worked out anew on each call, so a change of HFILE_PATH made through
  // os.environ takes effect at once. pybind11/stl.h turns the returned vector into a Python list.
  m.def(
      "installed_tcd_files", [] { return tcd::installedTcdFiles(tcd::defaultSearchPlaces()); },
      R"(installed_tcd_files()
--

The installed harmonics files in TCD format, in the order they are looked in: the files
and folders of the HFILE_PATH environment variable (separated by ':'), of the first line of
/etc/xtide.conf, then /usr/share/xtide/*.tcd (Debian's xtide-data); each file once.)");
}

}  // namespace pyhelixor
