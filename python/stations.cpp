/*
 * Turns Python search arguments into a tide::StationQuery and the matches into a list of dicts.
 * search() checks the query, opens the data set, builds the directory of catalogues with
 * stationDirectory() and runs tide::searchStations() on it; near_stations goes through the same
 * function. openSource() decides how each path is read. Files are reached through Python's os
 * module with byte paths, so a failed open or read surfaces as Python's own OSError.
 */
#include "python/stations.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "helixor/core/stations/station_catalogue_file.h"
#include "helixor/core/stations/station_folder.h"
#include "helixor/core/stations/station_search.h"
#include "helixor/core/usecases/data_set.h"
#include "python/data_directory.h"

namespace py = pybind11;

namespace pyhelixor {

namespace {

// The largest JSON catalogue read whole.
constexpr std::size_t kMaxCatalogueBytes = 64 * 1024 * 1024;

py::module_ os() {
  return py::module_::import("os");
}

// Bytes [offset, offset + length) of a file, by os.pread.
std::string fileRange(const std::string& path, std::uint64_t offset, std::size_t length) {
  const py::module_ o = os();
  const py::object fd = o.attr("open")(py::bytes(path), o.attr("O_RDONLY"));
  std::string text;
  try {
    // pread may return fewer bytes than asked, so the loop asks for the rest until an empty part
    // marks the end of the file. A 40-byte file asked for 64 bytes at offset 0 gives 40: callers
    // must accept a short text.
    while (text.size() < length) {
      const std::string part =
          py::bytes(o.attr("pread")(fd, length - text.size(), offset + text.size()));
      if (part.empty()) break;
      text += part;
    }
  } catch (py::error_already_set&) {
    // The descriptor is a plain Python int that nothing closes by itself, so a failed pread closes
    // it here before the error goes on.
    o.attr("close")(fd);
    throw;
  }
  o.attr("close")(fd);
  return text;
}

// The size is checked by os.stat before a byte is read, so an oversized file is refused without
// being loaded. A file of exactly `limit` bytes passes.
std::string wholeFile(const std::string& path, std::size_t limit) {
  const py::module_ o = os();
  const py::object st = o.attr("stat")(py::bytes(path));
  if (st.attr("st_size").cast<std::size_t>() > limit)
    throw tide::StationFileError(path + ": is larger than " +
                                 std::to_string(limit / (1024 * 1024)) +
                                 " MiB, too large to be read");
  return fileRange(path, 0, limit + 1);
}

// False, not an error, for a path that does not exist; openSource() then tries it as a file, and
// the OSError comes from os.open.
bool isDirectory(const std::string& path) {
  return os().attr("path").attr("isdir")(py::bytes(path)).cast<bool>();
}
bool isFile(const std::string& path) {
  return os().attr("path").attr("isfile")(py::bytes(path)).cast<bool>();
}

// os.walk is given bytes and so yields bytes, which keeps file names that are not valid UTF-8
// intact. Subfolders are searched too.
std::vector<std::string> stationFilesUnder(const std::string& folder) {
  std::vector<std::string> files;
  for (py::handle entry : os().attr("walk")(py::bytes(folder))) {
    const auto t = entry.cast<py::tuple>();
    const std::string dir = t[0].cast<std::string>();
    for (py::handle name : t[2]) {
      const std::string n = name.cast<std::string>();
      // Hidden names are left out and the suffix is compared with its case: a.json and b.csv are
      // taken, .a.json and a.JSON are not.
      if (n[0] != '.' && ((n.size() > 5 && n.compare(n.size() - 5, 5, ".json") == 0) ||
                          (n.size() > 4 && n.compare(n.size() - 4, 4, ".csv") == 0)))
        files.push_back(dir + "/" + n);
    }
  }
  // os.walk follows the order in which the file system lists names; sorting the full paths makes
  // the order given to StationFolder repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

// Gives the path as file system bytes; os.fsencode also resolves an os.PathLike. The type check
// comes first so that an int, for example, raises a ValueError naming `what` instead of fsencode's
// TypeError.
std::string pathOf(py::handle path, const char* what) {
  if (!py::isinstance<py::str>(path) && !py::isinstance<py::bytes>(path) &&
      !py::hasattr(path, "__fspath__"))
    throw py::value_error(std::string(what) + ": a str, bytes or os.PathLike is needed");
  return os().attr("fsencode")(path).cast<std::string>();
}

// Tries the forms in order of cost: a folder, then a catalogue file recognised from its first 64
// bytes, then a text read whole, which is a list of stations or else a single station source. A
// large catalogue file is thus never loaded just to be recognised.
std::unique_ptr<tide::StationSource> openSource(const std::string& path,
                                                const tide::ConstituentModel& model,
                                                const tide::StationReadOptions& options) {
  if (isDirectory(path)) {
    auto folder = std::make_unique<tide::StationFolder>(
        stationFilesUnder(path),
        [](const std::string& file) { return wholeFile(file, tide::kMaxStationFileBytes); }, path,
        model, options);
    if (folder->size() == 0) throw tide::StationFileError(path + ": no station file in the folder");
    return folder;
  }
  // The reader holds its own copy of the path because the catalogue file goes on reading through
  // it after this function returns. Each call opens and closes the file again.
  const tide::ByteRangeReader read = [path](std::uint64_t offset, std::size_t length) {
    return fileRange(path, offset, length);
  };
  if (tide::isStationCatalogueFile(read(0, 64)))
    return std::make_unique<tide::StationCatalogueFile>(read, path, model, options);
  const std::string text = wholeFile(path, kMaxCatalogueBytes);
  if (tide::isCatalogueText(text)) return tide::StationFolder::ofList(text, path, model, options);
  return tide::readStationSource(text, path, model, options);
}

// Tests presence, not value: a latitude of 0.0 stays 0.0. Both branches are py::object because the
// conditional operator needs one common type.
py::object numberOrNone(const std::optional<double>& v) {
  return v ? py::object(py::float_(*v)) : py::object(py::none());
}

// A match locates its record by two numbers, m.source for the catalogue in the directory and
// m.index for the record within it, so `d` must be the directory that was searched.
py::list matchesOf(const tide::StationDirectory& d, const std::vector<tide::StationMatch>& found) {
  py::list out;
  for (const tide::StationMatch& m : found) {
    const tide::StationEntry& e = m.entry;
    py::dict r;
    r["id"] = e.id;
    r["name"] = e.name;
    r["locality"] = e.locality;
    r["region"] = e.region;
    r["country"] = e.country;
    r["kind"] = e.kind == tide::StationKind::current ? "current" : "tide";
    r["type"] = e.subordinate ? "subordinate" : "reference";
    r["latitude"] = numberOrNone(e.latitude);
    r["longitude"] = numberOrNone(e.longitude);
    r["distance_km"] = numberOrNone(m.distanceKm);
    r["match"] = m.match ? py::object(py::str(tide::textMatchName(*m.match))) : py::none();
    r["source"] = d.source(m.source).description();
    const tide::StationCredit credit = d.source(m.source).credit(m.index);
    r["attribution"] =
        credit.attribution.empty() ? py::object(py::none()) : py::str(credit.attribution);
    r["licence"] = credit.licence.empty() ? py::object(py::none()) : py::str(credit.licence);
    r["reference"] = e.reference.empty() ? py::object(py::none()) : py::str(e.reference);
    out.append(r);
  }
  return out;
}

std::optional<double> optionalNumber(py::handle v, const char* what) {
  if (v.is_none()) return std::nullopt;
  // A Python bool is a subclass of int and would pass as 0.0 or 1.0, so it is refused before the
  // int test.
  if (PyBool_Check(v.ptr()) || !(py::isinstance<py::float_>(v) || py::isinstance<py::int_>(v)))
    throw py::value_error(std::string(what) + ": a number is needed");
  return v.cast<double>();
}

py::list search(py::handle text, py::handle near, py::handle withinKm, py::handle limit,
                py::handle kind, py::handle type, py::handle catalogues, py::handle data) {
  tide::StationQuery q;
  if (!text.is_none()) {
    if (!py::isinstance<py::str>(text)) throw py::value_error("text: a str is needed");
    q.text = text.cast<std::string>();
  }
  if (!near.is_none()) {
    const py::sequence p = py::reinterpret_borrow<py::sequence>(near);
    if (!py::isinstance<py::sequence>(near) || py::len(p) != 2)
      throw py::value_error("near: a (latitude, longitude) pair in degrees is needed");
    q.latitude = optionalNumber(p[0], "near");
    q.longitude = optionalNumber(p[1], "near");
    // None passes optionalNumber() as a missing value, so a pair such as (None, 5) is caught here.
    // Afterwards latitude and longitude are both set or both unset, which lets the within_km check
    // look at the latitude alone.
    if (!q.latitude || !q.longitude)
      throw py::value_error("near: a (latitude, longitude) pair in degrees is needed");
  }
  q.withinKm = optionalNumber(withinKm, "within_km");
  if (q.withinKm && !q.latitude) throw py::value_error("within_km: needs near");
  // The sign is tested on a signed type because the std::size_t below cannot hold a negative
  // number. True is refused, though Python counts it as the int 1.
  if (PyBool_Check(limit.ptr()) || !py::isinstance<py::int_>(limit) || limit.cast<long long>() < 0)
    throw py::value_error("limit: a whole number, 0 or more, is needed (0 for all)");
  q.limit = limit.cast<std::size_t>();
  if (!kind.is_none()) {
    const std::string k = py::isinstance<py::str>(kind) ? kind.cast<std::string>() : "";
    if (k != "tide" && k != "current") throw py::value_error("kind: \"tide\" or \"current\"");
    q.kind = k == "tide" ? tide::StationKind::tide : tide::StationKind::current;
  }
  if (!type.is_none()) {
    const std::string t = py::isinstance<py::str>(type) ? type.cast<std::string>() : "";
    if (t != "reference" && t != "subordinate")
      throw py::value_error("type: \"reference\" or \"subordinate\"");
    q.subordinate = t == "subordinate";
  }
  const std::string dir = dataDirectoryOf(data);
  // The directory's sources refer to this model, so it is held in a local declared before the
  // directory and therefore destroyed after it.
  const auto model = tide::openDataSet(dir);
  const tide::StationDirectory directory = stationDirectory(catalogues, dir, *model, {});
  try {
    return matchesOf(directory, tide::searchStations(directory, q));
  } catch (const std::invalid_argument& e) {
    throw py::value_error(e.what());
  }
}

}  // namespace

tide::StationDirectory stationDirectory(py::handle catalogues, const std::string& data,
                                        const tide::ConstituentModel& model,
                                        const tide::StationReadOptions& options) {
  tide::StationDirectory directory;
  if (!catalogues.is_none()) {
    // A str is itself iterable: without this test "ab" would be taken as the two paths "a" and
    // "b".
    if (py::isinstance<py::str>(catalogues) || py::isinstance<py::bytes>(catalogues))
      throw py::value_error("catalogues: a list of paths is needed, not one path");
    for (py::handle path : catalogues)
      directory.add(openSource(pathOf(path, "catalogues"), model, options));
  }
  // A data directory without this file is accepted and adds nothing, whereas a missing path in
  // `catalogues` raises. It is added last, so the caller's catalogues come first in the
  // directory's order.
  const std::string shipped = data + "/tide-database.catalogue";
  if (isFile(shipped)) directory.add(openSource(shipped, model, options));
  return directory;
}

void defineStations(py::module_& m) {
  const char* conventions =
      "Returns a list of dicts: id, name, locality, region, country, kind (\"tide\" or\n"
      "\"current\"), type (\"reference\" or \"subordinate\"), latitude and longitude (degrees\n"
      "north and east, or None), distance_km (the great-circle distance on the sphere of the\n"
      "Earth's mean radius, 6371.0088 km, from `near`, or None), match (how the text\n"
      "matched, or None), source (the catalogue it came from) and reference (a subordinate\n"
      "station's reference, or None), attribution and licence (the record's credit, or None).\n"
      "catalogues: paths asked before the shipped catalogue,\n"
      "in order (the suite's catalogue file, a folder of station files, a JSON catalogue).";
  // The joined doc text is a temporary that lives until the end of this statement. pybind11 copies
  // it during m.def, so the c_str() pointer need not last longer.
  m.def(
      "search_stations", &search, py::arg("text") = py::none(), py::arg("near") = py::none(),
      py::arg("within_km") = py::none(), py::arg("limit") = 20, py::arg("kind") = py::none(),
      py::arg("type") = py::none(), py::arg("catalogues") = py::none(),
      py::arg("data") = py::none(),
      (std::string(
           R"(search_stations(text=None, near=None, within_km=None, limit=20, kind=None, type=None, catalogues=None, data=None)
--

The stations of the catalogues whose name, locality, region, country, id or aliases hold
`text` (letter case and accents aside), the best matches first (the id, the whole name,
its beginning, its words, inside it, then the other fields); with `near` (latitude,
longitude), those nearest it first, none farther than within_km. Ties go by the
catalogue's order, the name, the id. At most `limit` (0 for all); kind "tide" or
"current", type "reference" or "subordinate" filter them.
)") + conventions)
          .c_str());
  // Because the position is passed on as a pair, errors in it are reported under the name `near`:
  // a latitude of None raises the pair message, a str "near: a number is needed".
  m.def(
      "near_stations",
      [](py::handle latitude, py::handle longitude, py::handle withinKm, py::handle limit,
         py::handle catalogues, py::handle data) {
        return search(py::none(), py::make_tuple(latitude, longitude), withinKm, limit, py::none(),
                      py::none(), catalogues, data);
      },
      py::arg("latitude"), py::arg("longitude"), py::arg("within_km") = py::none(),
      py::arg("limit") = 10, py::arg("catalogues") = py::none(), py::arg("data") = py::none(),
      (std::string(
           R"(near_stations(latitude, longitude, within_km=None, limit=10, catalogues=None, data=None)
--

The stations nearest a position (degrees north and east), nearest first, none farther than
within_km (km), at most `limit` (0 for all).
)") + conventions)
          .c_str());
}

}  // namespace pyhelixor
