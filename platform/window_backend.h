// The window back end (SDL2): the screen model pixel for pixel in a desktop window, with
// the PC font, the 16 PC colours and a blinking text cursor, scaled by whole numbers; keys
// and typed text from the desktop decoded to key results. It lives in a module of its own
// (window.so, opened by openWindowBackend); its placement rules are in the program.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"

namespace pc {

// Time the text cursor is shown, and then hidden, in one blink (16 frames of the PC's
// 70 Hz text mode).
inline constexpr int kCursorBlinkMs = 229;

// The size a window opens with for a desktop of the given usable size: the 4:3 frame of
// the 640 x 480 screen at the largest whole scale that leaves a tenth of the desktop free,
// and at least 1x.
int initialWindowScale(int desktopWidth, int desktopHeight);

// Where a picture of pictureWidth x pictureHeight PC pixels lies in a window of the given
// size: the largest whole scale that fits (at least 1), centred, black around it.
struct WindowPlacement {
  int scale = 1, x = 0, y = 0;
};
WindowPlacement placePicture(int windowWidth, int windowHeight, int pictureWidth,
                             int pictureHeight);

class WindowBackend : public Backend {
 public:
  // Opens the window, titled with the program's name; throws StartupFailure when there is
  // no display, the window cannot be opened or the PC font cannot be read.
  explicit WindowBackend(std::string programName);
  ~WindowBackend() override;

  // Waits without timed wake-ups but the cursor's blink (kWaitForKey: until a key comes).
  // Closing the window or Ctrl-C in it throws Interrupted(SIGINT), as Ctrl-C in a terminal
  // ends the run; a signal that arrived throws Interrupted with its number.
  std::string pollKey(const ScreenModel& screen, int timeoutMs) override;
  // Redraws when the screen changed (at most 60 times a second) and takes in the window's
  // events, so that it stays responsive while a program computes.
  void present(const ScreenModel& screen) override;
  // Closes the window and writes the last screen's text to standard output, as the
  // terminal back end leaves it in view.
  void finish(const ScreenModel& screen) override;

 private:
  struct Window;
  std::unique_ptr<Window> window_;
};

}  // namespace pc
