// The built-in show's picture, drawn by code: a sunset over the sea, with colour ranges laid out
// for the palette cycler (see the table in show_picture.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace intro::builtin_show {

struct ShowPicture {
  std::array<std::uint8_t, 768> palette{};  // 6-bit R, G, B
  std::vector<std::uint8_t> pixels;         // 320 x 200 palette indexes
};

ShowPicture drawSunsetCoast();

// The colour ranges, shared with the description's slots and the script's commands.
namespace colours {
inline constexpr int kRainbowFirst = 16, kRainbowLast = 47;  // text colours, cycling
inline constexpr int kSkyFirst = 48, kSkyLast = 79;
inline constexpr int kStarsFirst = 80, kStarsLast = 87;
inline constexpr int kSunFirst = 88, kSunLast = 95;
inline constexpr int kHaloFirst = 96, kHaloLast = 103;
inline constexpr int kSeaFirst = 104, kSeaLast = 135;
inline constexpr int kGlitterFirst = 136, kGlitterLast = 151;
inline constexpr int kFireFirst = 152, kFireLast = 183;
inline constexpr int kHillsFirst = 184, kHillsLast = 191;  // the text passes behind these
inline constexpr int kMirrorFirst = 192, kMirrorLast = 199;
inline constexpr int kSandFirst = 200, kSandLast = 215;
inline constexpr int kGlowFirst = 216, kGlowLast = 223;
inline constexpr int kWoodFirst = 224, kWoodLast = 231;
inline constexpr int kGreyFirst = 232, kGreyLast = 247;
inline constexpr int kGoldFirst = 248, kGoldLast = 255;
}  // namespace colours

}  // namespace intro::builtin_show
