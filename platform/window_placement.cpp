/*
 * Fits a picture into a space at a whole-number scale of at least 1: the first window into nine
 * tenths of the desktop, later the picture into its window, centred.
 */
#include <algorithm>

#include "platform/window_backend.h"

namespace pc {

int initialWindowScale(int desktopWidth, int desktopHeight) {
  const int fitting = std::min(desktopWidth * 9 / 10 / ScreenModel::kPixelWidth,
                               desktopHeight * 9 / 10 / ScreenModel::kPixelHeight);
  return std::max(1, fitting);
}

WindowPlacement placePicture(int windowWidth, int windowHeight, int pictureWidth,
                             int pictureHeight) {
  WindowPlacement p;
  p.scale = std::max(1, std::min(windowWidth / pictureWidth, windowHeight / pictureHeight));
  // A window smaller than the picture keeps scale 1, so the offset turns negative.
  p.x = (windowWidth - pictureWidth * p.scale) / 2;
  p.y = (windowHeight - pictureHeight * p.scale) / 2;
  return p;
}

}  // namespace pc
