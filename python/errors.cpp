#include "python/errors.h"

#include <cmath>
#include <cstring>

#include "helixor/core/errors.h"
#include "helixor/core/stations/station.h"
#include "python/text.h"

namespace py = pybind11;

namespace pyhelixor {
namespace {

// The classes live as long as the interpreter; they are never freed.
PyObject* baseError = nullptr;
PyObject* dataFileError = nullptr;
PyObject* dataHalt = nullptr;
PyObject* stationFileError = nullptr;

// An exception of `type` with its words alone (OSError's errno, strerror and filename None).
void raise(PyObject* type, const py::str& message) {
  PyErr_SetObject(type, message.ptr());
}

// A data file that the system could not open or read: errno, strerror and filename as
// OSError has them; one that ended early: its words alone.
void raiseDataFileError(const tide::DataFileError& e) {
  if (e.errorNumber() == 0) {
    raise(dataFileError, fileSystemString(e.what()));
    return;
  }
  py::object error = py::reinterpret_borrow<py::object>(dataFileError)(
      e.errorNumber(), py::str(std::strerror(e.errorNumber())), fileSystemString(e.path()));
  PyErr_SetObject(dataFileError, error.ptr());
}

}  // namespace

void registerExceptions(py::module_& m) {
  baseError = PyErr_NewExceptionWithDoc(
      "helixor.Error",
      "The base of the library's own errors: DataFileError (an OSError) and\n"
      "StationFileError (a ValueError).",
      PyExc_Exception, nullptr);
  const py::tuple dataBases = py::make_tuple(py::handle(baseError), py::handle(PyExc_OSError));
  dataFileError = PyErr_NewExceptionWithDoc(
      "helixor.DataFileError",
      "A data file that cannot be opened or read, one that ends early or holds a number\n"
      "too large for its field, or one that contradicts itself (DataHalt). The message\n"
      "names the file. Where the system said why a file cannot be opened or read, errno\n"
      "(e.g. errno.ENOENT), strerror and filename are its.",
      dataBases.ptr(), nullptr);
  dataHalt = PyErr_NewExceptionWithDoc(
      "helixor.DataHalt",
      "A damaged or contradictory data file: the halt message of the programs, with the\n"
      "name of the file being read.",
      dataFileError, nullptr);
  const py::tuple stationBases =
      py::make_tuple(py::handle(baseError), py::handle(PyExc_ValueError));
  stationFileError = PyErr_NewExceptionWithDoc(
      "helixor.StationFileError",
      "A station file or record that cannot be read as one (a ValueError); the message\n"
      "names the file, the line or the record and the field.",
      stationBases.ptr(), nullptr);
  m.attr("Error") = py::handle(baseError);
  m.attr("StationFileError") = py::handle(stationFileError);
  m.attr("DataFileError") = py::handle(dataFileError);
  m.attr("DataHalt") = py::handle(dataHalt);
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const tide::DataFileDamaged& e) {
      // The batch commands' words: "data halt reading data/TIDE3X.DAT: CONSTITUENT ...";
      // the file's name read as the file system's, the halt's text as PC text.
      const std::string head = "data halt" + (e.source().empty() ? "" : " reading " + e.source()) +
                               (e.line() > 0 ? " line " + std::to_string(e.line()) : "");
      raise(dataHalt, fileSystemString(head + ": ") + pcString(e.message()));
    } catch (const tide::DataFileError& e) {
      raiseDataFileError(e);
    } catch (const tide::StationFileError& e) {
      PyErr_SetObject(stationFileError, fileSystemString(e.what()).ptr());
    } catch (const tide::ArithmeticOverflow& e) {
      raise(dataFileError, fileSystemString(e.what()));
    } catch (const tide::NonFiniteValue& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const tide::NonFiniteCase& e) {  // the ValueError of a std::domain_error
      PyErr_SetString(PyExc_ValueError, e.what());
    }
  });
}

void requireFinite(double value, const std::string& what) {
  if (!std::isfinite(value)) throw py::value_error(what + " would not be a finite number");
}

}  // namespace pyhelixor
