// The overlay (live/overlay.h) as pixels, the same for both drawing paths: boxes of text in the
// video BIOS's own 8x8 and 8x16 fonts, enlarged by a whole number to suit the picture's size,
// on a dark see-through ground. The CPU path blends them into the window's pixels
// (blendOverlayBox); the graphics-processor path hands them to a blended texture.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "live/overlay.h"
#include "live/picture_layout.h"

namespace intro::live {

// One box: where it goes in the window and its pixels, 0xAARRGGBB (not premultiplied), row by
// row.
struct OverlayBox {
  PictureRect place;
  std::vector<std::uint32_t> argb;
};

// How big the overlay's text is drawn over a picture of this height: the font's glyph height
// (8 or 16) and a whole enlargement, so that about 40 lines fit.
struct OverlayTextSize {
  int glyphHeight = 16;
  int enlarge = 1;
  bool operator==(const OverlayTextSize&) const = default;
};
OverlayTextSize overlayTextSize(PictureSize picture);

// The text's characters in code page 437, the fonts' order: UTF-8 decoded; a character the
// code page lacks becomes '?'.
std::string toCodePage437(std::string_view utf8);

class OverlayPainter {
 public:
  // The boxes of the overlay over the picture at `picture` (in the window's pixels): the corner
  // box at its top left, the help in its middle. Painted again only when the overlay or the
  // picture's place changed.
  const std::vector<OverlayBox>& paint(const Overlay& overlay, PictureRect picture);
  // The version of the boxes paint gave last: it changes whenever they do.
  std::uint64_t paintedVersion() const { return paintedVersion_; }

 private:
  std::vector<OverlayBox> boxes_;
  std::uint64_t overlayVersion_ = 0;
  PictureRect picture_;
  std::uint64_t paintedVersion_ = 0;
};

// Blends the box over 0x00RRGGBB pixels; `origin` is the window's pixel (0, 0), rows `pitch`
// pixels apart, `window` its size (the box is cut to it).
void blendOverlayBox(const OverlayBox& box, std::uint32_t* origin, std::ptrdiff_t pitch,
                     PictureSize window);
// The same for the window's rows [y0, y1) only, held in `rows` (row y0 first).
void blendOverlayRows(const OverlayBox& box, std::uint32_t* rows, std::ptrdiff_t pitch,
                      PictureSize window, int y0, int y1);

}  // namespace intro::live
