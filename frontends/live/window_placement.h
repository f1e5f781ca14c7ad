// Where the live window opens and how big: pure arithmetic over the desktop's usable area (the
// screen less panels and docks) and the frame the window manager puts round the window, so it
// is tested without a display.
//
// The window's size is a whole multiple of 320 x 240 (320 x 200 with square pixels): by default
// the largest whose window, frame included, fits the usable area; a --scale beyond that is
// brought down to it. A remembered size and place are kept while the framed window lies inside
// the usable area; otherwise the window is centred in it.
#pragma once

#include <algorithm>
#include <optional>

#include "live/picture_layout.h"

namespace intro::live {

// The window manager's frame round the window's picture area, in pixels.
struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
  bool operator==(const FrameExtents&) const = default;
};
// Taken where the window manager does not say: a title bar and thin borders.
inline constexpr FrameExtents kGuessedFrame{8, 8, 40, 8};

// The largest scale whose window, frame included, fits the usable area; at least 1.
inline int largestFittingScale(PictureSize usable, FrameExtents frame, bool aspectCorrect) {
  const PictureSize base = baseWindowSize(aspectCorrect);
  const int byWidth = (usable.width - frame.left - frame.right) / base.width;
  const int byHeight = (usable.height - frame.top - frame.bottom) / base.height;
  return std::max(1, std::min(byWidth, byHeight));
}

// Whether the window with its frame lies inside the usable area.
inline bool framedInside(PictureRect window, FrameExtents frame, PictureRect usable) {
  return window.x - frame.left >= usable.x && window.y - frame.top >= usable.y &&
         window.x + window.width + frame.right <= usable.x + usable.width &&
         window.y + window.height + frame.bottom <= usable.y + usable.height;
}

struct WindowChoice {
  PictureRect window;        // the picture area, in desktop coordinates
  int scale = 0;             // the scale used, 0 for a remembered size
  bool broughtDown = false;  // the --scale asked for did not fit
};

// scale: --scale, 0 when not given (then a remembered size, else the largest that fits).
inline WindowChoice chooseWindow(PictureRect usable, FrameExtents frame, bool aspectCorrect,
                                 int scale, std::optional<PictureRect> remembered) {
  const int fits = largestFittingScale({usable.width, usable.height}, frame, aspectCorrect);
  const PictureSize base = baseWindowSize(aspectCorrect);
  WindowChoice c;
  PictureSize size;
  const PictureRect atOrigin = remembered ? PictureRect{usable.x + frame.left, usable.y + frame.top,
                                                        remembered->width, remembered->height}
                                          : PictureRect{};
  if (scale > 0) {
    c.scale = std::min(scale, fits);
    c.broughtDown = scale > fits;
  } else if (remembered && framedInside(atOrigin, frame, usable)) {
    size = {remembered->width, remembered->height};
  } else {
    c.scale = fits;
  }
  if (c.scale > 0) size = {base.width * c.scale, base.height * c.scale};
  c.window = {0, 0, size.width, size.height};
  if (remembered) {
    c.window.x = remembered->x;
    c.window.y = remembered->y;
  }
  if (!remembered || !framedInside(c.window, frame, usable)) {
    const int framedW = size.width + frame.left + frame.right;
    const int framedH = size.height + frame.top + frame.bottom;
    c.window.x = usable.x + std::max(0, (usable.width - framedW) / 2) + frame.left;
    c.window.y = usable.y + std::max(0, (usable.height - framedH) / 2) + frame.top;
  }
  return c;
}

}  // namespace intro::live
