#include "batch/batch_common.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "batch/constituent_columns.h"
#include "helixor/core/errors.h"
#include "lib/data_halt.h"
#include "platform/exit_status.h"
#include "platform/install_paths.h"
#include "platform/pc_error.h"

namespace batch {

Format formatOf(const std::map<std::string, std::string>& values) {
  auto it = values.find("--format");
  if (it == values.end() || it->second == "csv") return Format::csv;
  if (it->second == "json") return Format::json;
  if (it->second == "text") return Format::text;
  throw lib::BatchUsageError{"--format must be csv, json or text, not '" + it->second + "'"};
}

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
    if (it->second.empty()) throw lib::BatchUsageError{"--data needs a value"};
    return it->second;
  }
  std::string whyNone;
  std::string dir = pc::installedDataDirectory(whyNone);
  if (dir.empty()) throw lib::BatchUsageError{"--data is required: " + whyNone};
  return dir;
}

std::string dataOptionHelp(size_t column) {
  const std::string name = "  --data DIR";
  std::string whyNone;
  const std::string dir = pc::installedDataDirectory(whyNone);
  return name + std::string(column - name.size(), ' ') +
         "directory with TIDE3X.DAT and TIDE3Y.DAT (any letter case);\n" +
         std::string(column, ' ') +
         (dir.empty() ? "required: " + whyNone : "default: the programs' data, " + dir) + "\n";
}

std::string dateOut(const tide::CalendarDate& date) {
  return tide::dateText(date);
}

// A message for the terminal: control characters that came in with a file's text or an
// argument (a NUL, ESC) written as \xNN, so that none is cut off or acts on the terminal;
// the line breaks of a message of several lines kept.
static std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\n' && c != '\t') || u == 0x7f) {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", u);
      out += b;
    } else {
      out += c;
    }
  }
  return out;
}

void tell(const std::string& program, const std::string& line) {
  const std::string text = program + ": " + printable(line) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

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
  } catch (const pc::RunTimeError& error) {
    tell(program, pc::describeError(error));
    return pc::kExitErrorReport;
  } catch (const lib::DataHalt& halt) {
    tell(program, "data halt" + (halt.source().empty() ? "" : " reading " + halt.source()) + ": " +
                      halt.what());
    return pc::kExitDataHalt;
  } catch (const pc::StartupFailure& failure) {
    tell(program, failure.what());
    return pc::kExitCouldNotStart;
  }
}

}  // namespace batch
