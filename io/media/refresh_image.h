// Turning one refresh of the virtual PC into the picture a VGA monitor showed: 320 x 200 in the
// graphics mode, 720 x 400 in text mode (9-dot cells), every colour through the DAC.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "hw/host.h"

namespace intro::media {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3, row by row
};

// The same picture as DAC indexes and the 256 colours they stand for. Exact: every pixel the
// monitor showed is one DAC entry (the frame buffer byte in graphics mode, the attribute colour's
// DAC entry in text mode), so no colour is ever approximated.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;         // width * height DAC indexes, row by row
  std::array<std::uint8_t, 768> palette{};  // 8-bit R, G, B of each index
};

// A 6-bit DAC component as an 8-bit value: v * 255 / 63, rounded.
constexpr std::uint8_t dacTo8Bit(std::uint8_t v) {
  return static_cast<std::uint8_t>(((v & 0x3F) * 255 + 31) / 63);
}

// The refresh as shown; a blanked screen is black. Reuses out's storage.
void refreshToRgb(const hw::RefreshView& view, RgbImage& out);

// The refresh as shown, as indexes; a blanked screen is index 0 with an all-black palette.
void refreshToIndexed(const hw::RefreshView& view, IndexedImage& out);

}  // namespace intro::media
