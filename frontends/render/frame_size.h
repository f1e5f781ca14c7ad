// The size of the pictures a render writes. By default every refresh fills one 4:3 frame, as on
// the monitor, whether it is the 720 x 400 text screen or the 320 x 200 picture: 320N x 240N for
// --scale N (2 unless given). --size sets the frame exactly; --no-aspect-ratio keeps each mode's
// own dots (times N, 1 unless given).
#pragma once

#include <string>

namespace intro::render {

struct FrameSizeChoice {
  int width = 0;  // from --size; 0: none given
  int height = 0;
  int scale = 2;
  bool rawAspect = false;
};

struct FrameSize {
  int width = 0;
  int height = 0;
  bool operator==(const FrameSize&) const = default;
};

inline constexpr int kMaxFrameSide = 8192;
inline constexpr int kMaxScale = 16;

// The frame for a picture of rawWidth x rawHeight dots.
FrameSize frameSizeFor(const FrameSizeChoice& choice, int rawWidth, int rawHeight);

// Reads "WxH" (each side 1 to kMaxFrameSide). Returns an empty string or what is wrong.
std::string parseFrameSize(const std::string& text, FrameSizeChoice& choice);

}  // namespace intro::render
