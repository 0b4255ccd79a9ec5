// What every batch command shares: the output formats, numbers and dates read from the
// command line with the core's rules, and messages on standard error.
#pragma once

#include <exception>
#include <map>
#include <string>

#include "batch/batch_options.h"
#include "helixor/core/constituents/case.h"
#include "helixor/core/time/calendar.h"

namespace batch {

enum class Format { csv, json, text };

// --format's value: csv (also when the option is absent), json or text; otherwise a
// lib::BatchUsageError.
Format formatOf(const std::map<std::string, std::string>& values);

// A number of the command line as std::from_chars reads it, a leading '+' allowed; false
// unless the whole text is one finite number.
bool numberOf(const std::string& text, double& value);

// --latitude's value in degrees: a number (usage error otherwise), in -90 to 90 and not 0
// (tide::checkLatitude's rule, its message behind the option's name).
tide::Latitude latitudeOption(const std::string& text);

// The data directory of a command that reads the data files: --data's value, or without it
// the programs' own (pc::installedDataDirectory: the installed data, or the source tree's
// data/ from the build tree). A lib::BatchUsageError where --data is empty or there is no
// default.
std::string dataDirectoryOf(const std::map<std::string, std::string>& values);

// The help of --data, its text starting at `column` (the option's name at 2), with the
// default this run would take.
std::string dataOptionHelp(size_t column);

// A number of a text table: `decimals` after the point, right-aligned in `width` columns
// (none: as long as it is). A value that rounds to zero is written without a sign ("0.00",
// never "-0.00").
std::string fixedNumber(double value, int decimals, int width = 0);

// "YYYY/MM/DD" of a date of the calendar (tide::dateText).
std::string dateOut(const tide::CalendarDate& date);

// "PROGRAM: LINE" on standard error, its control characters escaped
// (lib::escapedForTerminal): a message may quote a file's text.
void tell(const std::string& program, const std::string& line);

// How every batch command ends on a failure: given the exception that ended the run, says
// it on standard error in the commands' words and returns the exit status: a usage error
// (64, with the hint to --help), a value that would not be finite (NonFiniteValue or
// tide::NonFiniteValue: 1, "error 6 (overflow): ..."), a PC run-time error (1, in words), a
// data halt (2, "data halt reading FILE: ..."), a start-up failure (4), a time zone file that
// cannot be read (1), memory running out (1, "out of memory: ..."), and any other exception
// (1, "internal error, the run is stopped: ..."). For a catch (...) block.
int endOfRun(const std::string& program, std::exception_ptr ended);

}  // namespace batch
