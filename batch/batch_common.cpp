/*
 * Turns option texts into checked values, formats numbers and dates for output, and maps the
 * exception that ended a run to a message on stderr and an exit status. The option functions
 * report a bad value by throwing lib::BatchUsageError, which endOfRun, once handed that exception,
 * answers with the usage hint and kExitUsage. Option maps are keyed by the full option name,
 * dashes included. The functions keep no state between calls.
 */
#include "batch/batch_common.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "batch/constituent_columns.h"
#include "batch/data_halt.h"
#include "batch/terminal_text.h"
#include "batch/times.h"
#include "helixor/core/errors.h"
#include "platform/exit_status.h"
#include "platform/install_paths.h"
#include "platform/pc_error.h"

namespace batch {

// A missing option means csv, but an empty value is refused like any unknown word. The match is
// exact, so "CSV" fails.
Format formatOf(const std::map<std::string, std::string>& values) {
  auto it = values.find("--format");
  if (it == values.end() || it->second == "csv") return Format::csv;
  if (it->second == "json") return Format::json;
  if (it->second == "text") return Format::text;
  throw lib::BatchUsageError{"--format must be csv, json or text, not '" + it->second + "'"};
}

// The whole text must be one finite number: "12x" fails because end stops before last, "inf"
// parses but isfinite refuses it. On failure value may already be overwritten (12 in the first
// case), so use it only after true.
bool numberOf(const std::string& text, double& value) {
  // from_chars takes no leading '+'; a second sign after it is still refused.
  const size_t skip =
      !text.empty() && text[0] == '+' && text.size() > 1 && text[1] != '-' && text[1] != '+' ? 1
                                                                                             : 0;
  const char* first = text.data() + skip;
  const char* last = text.data() + text.size();
  auto [end, ec] = std::from_chars(first, last, value);
  return first != last && ec == std::errc() && end == last && std::isfinite(value);
}

tide::Latitude latitudeOption(const std::string& text) {
  double v = 0;
  if (!numberOf(text, v))
    throw lib::BatchUsageError{"--latitude: '" + text + "' is not a number of degrees"};
  try {
    tide::checkLatitude(tide::Latitude{v});
  } catch (const tide::LatitudeAtEquator& e) {
    // A nonzero latitude can still land here when its sine counts as 0, so the user sees the text
    // typed; 0 and -0 take the plain message below.
    if (v != 0)
      throw lib::BatchUsageError{"--latitude " + text +
                                 " is too close to the equator: its sine is 0, so " + e.what()};
    throw lib::BatchUsageError{std::string("--latitude must not be 0: ") + e.what()};
  } catch (const std::invalid_argument& e) {
    throw lib::BatchUsageError{std::string("--") + e.what()};
  }
  return tide::Latitude{v};
}

std::string dataDirectoryOf(const std::map<std::string, std::string>& values) {
  auto it = values.find("--data");
  if (it != values.end()) {
    // An explicit empty value is an error and does not fall back to the installed directory.
    if (it->second.empty()) throw lib::BatchUsageError{"--data needs a value"};
    return it->second;
  }
  std::string whyNone;
  std::string dir = pc::installedDataDirectory(whyNone);
  if (dir.empty()) throw lib::BatchUsageError{"--data is required: " + whyNone};
  return dir;
}

// The column must be at least the 12 characters of name, because the unsigned subtraction would
// wrap below that.
std::string dataOptionHelp(size_t column) {
  const std::string name = "  --data DIR";
  std::string whyNone;
  const std::string dir = pc::installedDataDirectory(whyNone);
  return name + std::string(column - name.size(), ' ') +
         "directory with TIDE3X.DAT and TIDE3Y.DAT (any letter case);\n" +
         std::string(column, ' ') +
         (dir.empty() ? "required: " + whyNone : "default: the programs' data, " + dir) + "\n";
}

// For example, -0.004 with 2 decimals and width 6 prints as " -0.00"; erasing the minus leaves
// five characters, and one space in front restores the six. "-0.01" keeps its sign, as a nonzero
// digit follows.
std::string fixedNumber(double value, int decimals, int width) {
  char text[400];
  std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  std::string out = text;
  const size_t minus = out.find('-');
  if (minus != std::string::npos && out.find_first_not_of("0.", minus + 1) == std::string::npos) {
    // Rounded to zero: the sign says nothing of the number written.
    out.erase(minus, 1);
    if (static_cast<int>(out.size()) < width) out.insert(0, 1, ' ');
  }
  return out;
}

std::string dateOut(const tide::CalendarDate& date) {
  return tide::dateText(date);
}

void tell(const std::string& program, const std::string& line) {
  // The newline is added after escaping, so it stays a real line end.
  const std::string text = lib::escapedForTerminal(program + ": " + line) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

// Rethrows the stored exception so that the handlers can sort it by type; ended must not be null.
// Handlers are tried in order, so std::exception has to stay below the types derived from it, such
// as std::bad_alloc, or it would take them as internal errors.
int endOfRun(const std::string& program, std::exception_ptr ended) {
  try {
    std::rethrow_exception(ended);
  } catch (const lib::BatchUsageError& u) {
    tell(program, u.message);
    std::fprintf(stderr, "Try '%s --help' for more information.\n", program.c_str());
    return pc::kExitUsage;
  } catch (const NonFiniteValue& e) {
    tell(program, std::string("error 6 (overflow): ") + e.what());
    return pc::kExitErrorReport;
  } catch (const tide::NonFiniteValue& e) {
    tell(program, std::string("error 6 (overflow): ") + e.what());
    return pc::kExitErrorReport;
  } catch (const pc::RunTimeError& error) {
    tell(program, pc::describeError(error));
    return pc::kExitErrorReport;
  } catch (const lib::DataHalt& halt) {
    // The halt's text is the PC's (code page 437), its letters kept as they are.
    const std::string line =
        program + ": data halt" + (halt.source().empty() ? "" : " reading " + halt.source()) +
        (halt.line() > 0 ? " line " + std::to_string(halt.line()) : "") + ": " + halt.what();
    const std::string text = lib::escapedForTerminal(line, lib::TextBytes::pc) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    return pc::kExitDataHalt;
  } catch (const pc::StartupFailure& failure) {
    tell(program, failure.what());
    return pc::kExitCouldNotStart;
  } catch (const TimeZoneUnreadable& e) {
    tell(program, e.what());
    return pc::kExitErrorReport;
  } catch (const std::bad_alloc&) {
    // Said without taking memory.
    std::fprintf(stderr, "%s: out of memory: the run needs more than the system lets it have\n",
                 program.c_str());
    return pc::kExitErrorReport;
  } catch (const std::exception& e) {
    tell(program, std::string("internal error, the run is stopped: ") + e.what());
    return pc::kExitErrorReport;
  } catch (...) {
    tell(program, "internal error, the run is stopped");
    return pc::kExitErrorReport;
  }
}

}  // namespace batch
