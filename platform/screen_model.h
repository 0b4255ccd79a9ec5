// The emulated PC display: the 25 x 80 colour text screen with its cursor, and the
// 640 x 480 16-colour graphics screen with its 30 x 80 text grid. Every write lands here
// first; back ends only present this model, and tests read it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;   // background << 4 | foreground
  bool written = false;  // graphics mode: the cell was drawn over the pixels
};

enum class ScreenMode { text, graphics };

class ScreenModel;

// Told about what leaves the screen: rows scrolled off the top, and the screen just before
// it is cleared. The scripted back end keeps its history from these.
class ScreenObserver {
 public:
  virtual ~ScreenObserver() = default;
  virtual void rowScrolledOff(const ScreenModel& screen, int row) = 0;
  virtual void beforeClear(const ScreenModel& screen) = 0;
};

class ScreenModel {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kTextRows = 25;
  static constexpr int kGraphicsRows = 30;
  static constexpr int kPixelWidth = 640;
  static constexpr int kPixelHeight = 480;

  ScreenModel();

  void setObserver(ScreenObserver* observer) { observer_ = observer; }

  ScreenMode mode() const { return mode_; }
  int rows() const { return rows_; }
  int columns() const { return kColumns; }

  // 80 x 25 colour text mode; keeps the contents when the mode does not change.
  void setTextMode();
  // 640 x 480 in 16 colours: clears the screen, white on black.
  void setGraphicsMode();
  void setColours(int foreground, int background);
  void setBorder(int border) { border_ = border; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  int border() const { return border_; }

  // All cells blank in the current colours (and all pixels in graphics mode); cursor home.
  void clear();

  void moveCursor(int row, int column);
  void setCursorVisible(bool visible);
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }
  // True after a character went into column 80: the next character wraps first.
  bool wrapPending() const { return wrapPending_; }

  // One character at the cursor, wrapping after column 80 and scrolling at the last row.
  void putChar(uint8_t ch);
  void putText(std::string_view text);
  // Cursor to column 1 of the next row, scrolling when on the last row.
  void lineEnd();

  const Cell& cell(int row, int column) const;
  // The 80 cells of a row (1 to rows()), left to right.
  const Cell* rowCells(int row) const { return &cells_[physicalRow(row) * kColumns]; }
  // No cell of the row right of this column (0 to 80) holds a character other than a blank
  // or code 0: the row's last used column, or a little more where blanks were written over.
  int rowExtent(int row) const { return extent_[physicalRow(row)]; }
  uint8_t screenChar(int row, int column) const { return cell(row, column).ch; }
  // Characters of one row, trailing blanks included (80 bytes).
  std::string rowText(int row) const;
  // No character but blanks in the text cells (the pixels do not count).
  bool isBlank() const;
  // Rows scrolled since start: lets an editor follow its text when the screen scrolls.
  long scrollCount() const { return scrollCount_; }

  // Graphics: points outside the screen are ignored.
  void setPixel(int x, int y, int colour);
  void drawLine(int x0, int y0, int x1, int y1, int colour);
  int pixel(int x, int y) const;
  const std::vector<uint8_t>& pixels() const { return pixels_; }

  // Counts every change, so a back end redraws only when something changed.
  uint64_t version() const { return version_; }
  // The version at the last change of a row's cells (row 1 to rows()): a back end
  // redraws only the rows that changed since it last looked. Pixels have their own.
  uint64_t rowVersion(int row) const { return rowVersion_[static_cast<size_t>(row - 1)]; }
  // Graphics mode: the version at the last change of the 8 x 16 pixels under text cell
  // (row, column); 0 in text mode.
  uint64_t pixelCellVersion(int row, int column) const {
    return pixelCells_.empty() ? 0 : pixelCells_[(row - 1) * kColumns + column - 1];
  }

 private:
  Cell& at(int row, int column);
  // Rows live in a ring: scrolling moves the top instead of every cell.
  int physicalRow(int row) const {
    int p = top_ + row - 1;
    return p >= rows_ ? p - rows_ : p;
  }
  uint8_t attribute() const { return static_cast<uint8_t>((background_ << 4) | foreground_); }
  void scrollUp();
  void blankAll();
  void rowChanged(int row) { rowVersion_[static_cast<size_t>(row - 1)] = version_; }
  void allRowsChanged() { rowVersion_.fill(version_); }

  ScreenMode mode_ = ScreenMode::text;
  int rows_ = kTextRows;
  std::vector<Cell> cells_;
  int top_ = 0;                  // the physical row shown as row 1
  std::vector<uint8_t> extent_;  // per physical row, see rowExtent
  std::vector<uint8_t> pixels_;
  int foreground_ = 7, background_ = 0, border_ = 0;
  int row_ = 1, column_ = 1;
  bool cursorVisible_ = false;
  bool wrapPending_ = false;
  long scrollCount_ = 0;
  uint64_t version_ = 0;
  std::array<uint64_t, kGraphicsRows> rowVersion_{};
  std::vector<uint64_t> pixelCells_;  // graphics mode, see pixelCellVersion
  ScreenObserver* observer_ = nullptr;
};

}  // namespace pc
