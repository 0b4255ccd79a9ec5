#include "python/errors.h"

#include <cmath>
#include <cstring>

#include "batch/data_halt.h"
#include "helixor/core/errors.h"
#include "helixor/core/stations/station.h"
#include "platform/pc_error.h"
#include "python/text.h"

using lib::DataHalt;

namespace py = pybind11;

namespace pyhelixor {
namespace {

// The classes live as long as the interpreter; they are never freed.
PyObject* baseError = nullptr;
PyObject* dataFileError = nullptr;
PyObject* dataHalt = nullptr;
PyObject* stationFileError = nullptr;

// OSError's own fields (errno, strerror, filename) stay None: the PC number is no errno.
void raise(PyObject* type, const py::str& message, py::object number) {
  py::object error = py::reinterpret_borrow<py::object>(type)(message);
  error.attr("pc_error") = std::move(number);
  PyErr_SetObject(type, error.ptr());
}

// A data file that the system could not open or read: errno, strerror and filename as
// OSError has them; one that ended early: its words alone.
void raiseDataFileError(const tide::DataFileError& e) {
  if (e.errorNumber() == 0) {
    raise(dataFileError, fileSystemString(e.what()), py::none());
    return;
  }
  py::object error = py::reinterpret_borrow<py::object>(dataFileError)(
      e.errorNumber(), py::str(std::strerror(e.errorNumber())), fileSystemString(e.path()));
  error.attr("pc_error") = py::none();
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
      "A data file that cannot be opened or read (pc_error: the PC error number, e.g. 53\n"
      "file not found, 70 permission denied, 62 input past end of file), or one that\n"
      "contradicts itself (DataHalt, pc_error None). The message names the file. Where the\n"
      "system said why a file cannot be opened or read, errno, strerror and filename are\n"
      "its (pc_error None).",
      dataBases.ptr(), nullptr);
  dataHalt = PyErr_NewExceptionWithDoc(
      "helixor.DataHalt",
      "A damaged or contradictory data file, or a table over 150 entries: the halt message\n"
      "of the programs, with the name of the file being read; pc_error is None.",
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
    } catch (const DataHalt& e) {
      // The batch commands' words: "data halt reading data/TIDE3X.DAT: CONSTITUENT ...";
      // the file's name read as the file system's, the halt's text as PC text.
      const std::string head = "data halt" + (e.source().empty() ? "" : " reading " + e.source()) +
                               (e.line() > 0 ? " line " + std::to_string(e.line()) : "");
      raise(dataHalt, fileSystemString(head + ": ") + pcString(e.what()), py::none());
    } catch (const tide::DataFileDamaged& e) {
      const std::string head = "data halt" + (e.source().empty() ? "" : " reading " + e.source());
      raise(dataHalt, fileSystemString(head + ": ") + pcString(e.message()), py::none());
    } catch (const tide::DataFileError& e) {
      raiseDataFileError(e);
    } catch (const tide::StationFileError& e) {
      PyErr_SetObject(stationFileError, fileSystemString(e.what()).ptr());
    } catch (const pc::RunTimeError& e) {
      raise(dataFileError, fileSystemString(pc::describeError(e)), py::int_(e.number()));
    } catch (const tide::NonFiniteHeight& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const tide::NonFiniteCase& e) {  // the ValueError of a std::domain_error
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const tide::ArithmeticOverflow& e) {  // the OverflowError of std::overflow_error
      PyErr_SetString(PyExc_OverflowError, e.what());
    }
  });
}

void requireFinite(double value, const std::string& what) {
  if (!std::isfinite(value)) throw py::value_error(what + " would not be a finite number");
}

}  // namespace pyhelixor
