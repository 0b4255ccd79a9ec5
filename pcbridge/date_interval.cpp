/*
 * Asks for a start and an end date in an overwrite field until closeDateInterval accepts the pair.
 * Each typed text goes through parseDateText, which sets the Julian day and rewrites the text in
 * its normal 11-character form, so the field offered next has its full width again. Both dates
 * live in the caller's DateInterval, and after a refusal the start date last typed is offered for
 * correction.
 */
#include "pcbridge/date_interval.h"

#include <cstdio>

#include "platform/keys.h"

namespace lib {

namespace {

void lineEnds(Console& con, int n) {
  for (int k = 0; k < n; ++k) writeLineEnd(con, Channel::screen);
}

std::string askDate(Console& con, const char* label, const std::string& offered) {
  writeText(con, Channel::screen, std::string(15, ' ') + label);
  std::string text = offered;
  editField(con, text);
  return text;
}

}  // namespace

std::string todayDateText(pc::SystemDate today) {
  char text[16];
  std::snprintf(text, sizeof text, " %04d/%02d/%02d", today.year % 10000, today.month % 100,
                today.day % 100);
  return text;
}

void initDateInterval(DateInterval& interval, pc::SystemDate today) {
  interval.startDate.text = todayDateText(today);
  // XXX is neither GRG nor JUL, so the conversion chooses the calendar from the date itself.
  interval.startDate.calendar = "XXX";
  parseDateText(interval.startDate, interval.textForm);
}

void enterDateInterval(Console& con, DateInterval& iv) {
  for (;;) {
    lineEnds(con, 2);
    iv.startDate.text = askDate(con, "STARTING DATE ( YYYY/MM/DD) = ", iv.startDate.text);
    iv.startDate.calendar = "XXX";
    parseDateText(iv.startDate, iv.textForm);
    lineEnds(con, 3);
    iv.endDate.text = askDate(con, "ENDING   DATE ( YYYY/MM/DD) = ", iv.startDate.text);
    // The end keeps the calendar chosen for the start, even when its own date would select the
    // other.
    iv.endDate.calendar = iv.startDate.calendar;
    parseDateText(iv.endDate, iv.textForm);
    const IntervalProblem problem = closeDateInterval(iv);
    if (problem == IntervalProblem::endBeforeStart) {
      writeLineEnd(con, Channel::screen);
      writeLine(con, Channel::screen, std::string(15, ' ') + "END BEFORE START - ENTER NEW DATES");
    }
    if (problem == IntervalProblem::tooLong) {
      writeLineEnd(con, Channel::screen);
      writeLine(con, Channel::screen,
                std::string(15, ' ') + "INTERVAL GREATER THAN 480 DAYS - ENTER NEW DATES");
    }
    if (problem == IntervalProblem::none) break;
  }
}

void editField(Console& con, std::string& text) {
  pc::ScreenModel& screen = con.machine.screen();
  const size_t length = text.size();
  const int row = screen.cursorRow();
  const int c0 = screen.cursorColumn();
  writeText(con, Channel::screen, text);
  screen.moveCursor(row, c0);
  screen.setCursorVisible(true);
  // p is the 1-based place in the text, and the cursor stands at column c0 + p - 1, so a move must
  // change both. The text must not be empty, as a typed character is stored at p - 1.
  size_t p = 1;
  for (;;) {
    std::string k = con.machine.readKey();
    if (k.empty()) continue;
    int col = screen.cursorColumn();
    if (pc::key::isExtended(k)) {
      switch (pc::key::extendedCode(k)) {
        case pc::key::kHome:
          p = 1;
          screen.moveCursor(screen.cursorRow(), c0);
          break;
        case pc::key::kLeft:
          if (p > 1) {
            --p;
            screen.moveCursor(screen.cursorRow(), col - 1);
          }
          break;
        case pc::key::kRight:
          if (p < length) {
            ++p;
            screen.moveCursor(screen.cursorRow(), col + 1);
          }
          break;
        case pc::key::kEnd:
          p = length;
          screen.moveCursor(screen.cursorRow(), c0 + static_cast<int>(length) - 1);
          break;
        default:
          break;
      }
      continue;
    }
    unsigned char c = static_cast<unsigned char>(k[0]);
    if (c == pc::key::kEnter) break;
    if (c == pc::key::kBackspace) {
      if (p > 1) {
        // Blanks the character to the left: from place 3, place 2 becomes a blank and p ends at 2.
        // The second move undoes the advance made by putChar.
        screen.moveCursor(screen.cursorRow(), col - 1);
        screen.putChar(' ');
        screen.moveCursor(screen.cursorRow(), col - 1);
        --p;
        text[p - 1] = ' ';
      }
      continue;
    }
    text[p - 1] = static_cast<char>(c);
    screen.putChar(c);
    if (p < length) {
      ++p;
    } else {
      // At the last place p stays put, and the cursor is drawn back into the field so that the
      // next character overwrites the same place.
      screen.moveCursor(row, c0 + static_cast<int>(length) - 1);
    }
  }
  screen.moveCursor(row, c0);
  screen.setCursorVisible(true);
}

}  // namespace lib
