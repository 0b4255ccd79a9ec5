// The console conventions every program relies on: the screen and printer channels with
// their own columns, plain numbers, 14-column print zones, prompted answers with
// "Redo from start", the key wait, the screen set-up and the printer channel.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "lib/templates.h"
#include "platform/machine.h"

namespace lib {

enum class Channel { screen, printer };

struct Console {
  explicit Console(pc::Machine& m) : machine(m) {}
  pc::Machine& machine;
  int printerCount = 0;  // characters on the printer's current line
};

inline constexpr int kLineWidth = 80;

// Current column of a channel, 1 for the start of a line.
int channelColumn(const Console& con, Channel ch);
// One item: a line end first when it would pass column 80 from a column other than 1.
void writeText(Console& con, Channel ch, std::string_view text);
// The line end of a channel: a new line on the screen (scrolling at the bottom), CR LF to
// the printer; the channel's column is 1 again.
void writeLineEnd(Console& con, Channel ch);
void writeLine(Console& con, Channel ch, std::string_view text = {});
void writePlainNumber(Console& con, Channel ch, long value);
void zoneSeparator(Console& con, Channel ch);
void formatWithTemplate(Console& con, Channel ch, std::string_view tmpl,
                        std::initializer_list<TemplateValue> values, bool lineEnd);

void clearScreen(Console& con);
// The screen's cursor to row and column (1-based), made visible when visible is true.
void locateCursor(Console& con, int row, int column, bool visible = false);

// A typed answer as askText takes it: false when it must be refused.
bool parseTextAnswer(std::string_view typed, std::string& answer);

std::string askText(Console& con, std::string_view prompt, bool keepLine = false);
// Asks until `read` takes the typed line as a number (the console does not read numbers
// itself: the rule is the caller's), with "Redo from start" after each refused answer.
using NumberReader = bool (*)(std::string_view typed, double& value);
double askNumberRead(Console& con, std::string_view prompt, NumberReader read);
bool askYesNo(Console& con, std::string_view prompt, bool keepLine = false);
void waitForKey(Console& con);

void setUpScreen(Console& con, bool clear);
// Throws pc::StartupFailure with the notice to show when the device cannot be opened.
void openPrinterChannel(Console& con);

}  // namespace lib
