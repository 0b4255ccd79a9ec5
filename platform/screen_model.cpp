/*
 * Holds the emulated display as text cells and, in graphics mode, pixels. The text rows lie in a
 * ring: top_ names the physical row shown first, so a scroll moves top_ and blanks a single row
 * instead of copying the rest. The observer is told before a row scrolls off or a screen with text
 * is cleared, while the text can still be read. A change to cells or pixels raises version_ first
 * and then stamps the place with it, so a back end can tell what to redraw.
 */
#include "platform/screen_model.h"

#include <algorithm>
#include <cstdlib>

namespace pc {

// extent_ gets 30 entries at once, enough for either mode, while blankAll resizes cells_ to the
// mode's rows.
ScreenModel::ScreenModel() : cells_(kTextRows * kColumns), extent_(kGraphicsRows, 0) {}

// rows_ and the colours must be set before the call, since the size and the fill of cells_ come
// from them.
void ScreenModel::blankAll() {
  cells_.assign(static_cast<size_t>(rows_) * kColumns, Cell{' ', attribute(), false});
  std::fill(extent_.begin(), extent_.end(), 0);
  top_ = 0;
  ++version_;
  allRowsChanged();
}

void ScreenModel::setTextMode() {
  if (mode_ == ScreenMode::text) return;
  if (observer_ && !isBlank()) observer_->beforeClear(*this);
  mode_ = ScreenMode::text;
  rows_ = kTextRows;
  pixels_.clear();
  pixelCells_.clear();
  blankAll();
  row_ = column_ = 1;
  wrapPending_ = false;
  ++version_;
}

void ScreenModel::setGraphicsMode() {
  if (observer_ && !isBlank()) observer_->beforeClear(*this);
  mode_ = ScreenMode::graphics;
  rows_ = kGraphicsRows;
  foreground_ = 15;
  background_ = 0;
  pixels_.assign(kPixelWidth * kPixelHeight, 0);
  blankAll();
  pixelCells_.assign(static_cast<size_t>(kGraphicsRows) * kColumns, version_);
  row_ = column_ = 1;
  wrapPending_ = false;
  ++version_;
}

void ScreenModel::setColours(int foreground, int background) {
  foreground_ = foreground & 15;
  background_ = background & 15;
  ++version_;
}

void ScreenModel::clear() {
  if (observer_ && !isBlank()) observer_->beforeClear(*this);
  blankAll();
  if (mode_ == ScreenMode::graphics) {
    std::fill(pixels_.begin(), pixels_.end(), background_);
    std::fill(pixelCells_.begin(), pixelCells_.end(), version_);
  }
  row_ = column_ = 1;
  wrapPending_ = false;
  ++version_;
}

void ScreenModel::moveCursor(int row, int column) {
  row_ = std::clamp(row, 1, rows_);
  column_ = std::clamp(column, 1, kColumns);
  wrapPending_ = false;
  ++version_;
}

void ScreenModel::setCursorVisible(bool visible) {
  cursorVisible_ = visible;
  ++version_;
}

Cell& ScreenModel::at(int row, int column) {
  return cells_[physicalRow(row) * kColumns + column - 1];
}

const Cell& ScreenModel::cell(int row, int column) const {
  static const Cell kOutside{};
  if (row < 1 || row > rows_ || column < 1 || column > kColumns) return kOutside;
  return cells_[physicalRow(row) * kColumns + column - 1];
}

std::string ScreenModel::rowText(int row) const {
  std::string text(kColumns, ' ');
  for (int c = 1; c <= kColumns; ++c) text[c - 1] = static_cast<char>(cell(row, c).ch);
  return text;
}

bool ScreenModel::isBlank() const {
  // Physical order will do, as only the presence of a character matters; cells beyond a row's
  // extent hold none and are skipped.
  for (int p = 0; p < rows_; ++p) {
    const Cell* row = &cells_[p * kColumns];
    if (!std::all_of(row, row + extent_[p], [](const Cell& c) { return c.ch == ' ' || c.ch == 0; }))
      return false;
  }
  return true;
}

void ScreenModel::scrollUp() {
  if (observer_) observer_->rowScrolledOff(*this, 1);
  // The old top row becomes the new, blank bottom row.
  const int freed = top_;
  // With 25 rows and top_ at 24, the new top is 0, and the freed row 24 is now shown as row 25 (0
  // + 25 - 1).
  top_ = top_ + 1 == rows_ ? 0 : top_ + 1;
  Cell* row = &cells_[freed * kColumns];
  std::fill(row, row + kColumns, Cell{' ', attribute(), false});
  extent_[freed] = 0;
  ++scrollCount_;
  ++version_;
  allRowsChanged();
}

void ScreenModel::lineEnd() {
  wrapPending_ = false;
  column_ = 1;
  if (row_ < rows_) {
    ++row_;
  } else {
    scrollUp();
  }
  ++version_;
}

void ScreenModel::putChar(uint8_t ch) {
  if (wrapPending_) lineEnd();
  const int p = physicalRow(row_);
  cells_[p * kColumns + column_ - 1] = Cell{ch, attribute(), true};
  if (extent_[p] < column_) extent_[p] = static_cast<uint8_t>(column_);
  if (column_ < kColumns) {
    ++column_;
  } else {
    // The wrap waits for the next character, so filling the last column of the last row does not
    // scroll the screen by itself.
    wrapPending_ = true;
  }
  ++version_;
  rowChanged(row_);
}

void ScreenModel::putText(std::string_view text) {
  // The effect of putChar for each character, a run of the current row at a time.
  const uint8_t attr = attribute();
  while (!text.empty()) {
    if (wrapPending_) lineEnd();
    const int p = physicalRow(row_);
    // Five characters at column 78: room is 3, so three fill columns 78 to 80 and set
    // wrapPending_; the next pass wraps and puts two in columns 1 and 2, leaving the cursor at 3.
    const size_t room = static_cast<size_t>(kColumns - column_ + 1);
    const size_t n = std::min(room, text.size());
    Cell* cell = &cells_[p * kColumns + column_ - 1];
    for (size_t k = 0; k < n; ++k) cell[k] = Cell{static_cast<uint8_t>(text[k]), attr, true};
    const int last = column_ + static_cast<int>(n) - 1;
    if (extent_[p] < last) extent_[p] = static_cast<uint8_t>(last);
    if (last < kColumns) {
      column_ = last + 1;
    } else {
      column_ = kColumns;
      wrapPending_ = true;
    }
    text.remove_prefix(n);
    ++version_;
    rowChanged(row_);
  }
}

void ScreenModel::setPixel(int x, int y, int colour) {
  if (mode_ != ScreenMode::graphics) return;
  if (x < 0 || y < 0 || x >= kPixelWidth || y >= kPixelHeight) return;
  pixels_[y * kPixelWidth + x] = static_cast<uint8_t>(colour & 15);
  ++version_;
  // Pixel (17, 40) stamps index 2 * 80 + 2 = 162, the cell in row 3, column 3.
  pixelCells_[(y / 16) * kColumns + x / 8] = version_;  // the text cells are 8 x 16 pixels
}

void ScreenModel::drawLine(int x0, int y0, int x1, int y1, int colour) {
  // Bresenham: every pixel of the line, end points included, clipped point by point.
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  // From (0,0) to (3,1), dx is 3, dy is -1 and err starts at 2; the pixels set are (0,0), (1,0),
  // (2,1) and (3,1), y stepping once when e2 has dropped to 2.
  int err = dx + dy;
  for (;;) {
    setPixel(x0, y0, colour);
    if (x0 == x1 && y0 == y1) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

int ScreenModel::pixel(int x, int y) const {
  // -1 cannot be mistaken for a colour, since stored pixels are 0 to 15.
  if (mode_ != ScreenMode::graphics) return -1;
  if (x < 0 || y < 0 || x >= kPixelWidth || y >= kPixelHeight) return -1;
  return pixels_[y * kPixelWidth + x];
}

}  // namespace pc
