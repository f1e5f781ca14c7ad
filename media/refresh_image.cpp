#include "media/refresh_image.h"

#include <algorithm>

#include "hw/standard_palettes.h"

namespace intro::media {

namespace {

void graphicsToRgb(const hw::RefreshView& v, RgbImage& out) {
  std::uint8_t lut[256][3];
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) lut[i][c] = dacTo8Bit(v.dac[static_cast<std::size_t>(3 * i + c)]);
  std::uint8_t* p = out.rgb.data();
  for (std::uint8_t index : v.frameBuffer) {
    p[0] = lut[index][0];
    p[1] = lut[index][1];
    p[2] = lut[index][2];
    p += 3;
  }
}

// VGA text mode: 80 x 25 cells of 9 x 16 dots. The ninth dot repeats the eighth for the line
// graphics codes 0xC0 to 0xDF and shows the background otherwise. Blinking is off, so attribute
// bit 7 selects one of 16 background colours.
void textToRgb(const hw::RefreshView& v, RgbImage& out) {
  const auto& toDac = hw::textAttributeToDac();
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      const std::size_t cell = static_cast<std::size_t>(2 * (80 * row + col));
      const std::uint8_t ch = v.textScreen[cell];
      const std::uint8_t attr = v.textScreen[cell + 1];
      const std::uint8_t fg = toDac[attr & 0x0F], bg = toDac[attr >> 4];
      const bool lineGraphics = ch >= 0xC0 && ch <= 0xDF;
      for (int y = 0; y < 16; ++y) {
        const std::uint8_t bits = v.fontPlane[static_cast<std::size_t>(32 * ch + y)];
        std::uint8_t* p = out.rgb.data() + 3 * ((16 * row + y) * 720 + 9 * col);
        for (int x = 0; x < 9; ++x) {
          const bool on = x < 8 ? (bits >> (7 - x)) & 1 : lineGraphics && (bits & 1);
          const std::uint8_t idx = on ? fg : bg;
          for (int c = 0; c < 3; ++c) p[3 * x + c] = dacTo8Bit(v.dac[3u * idx + c]);
        }
      }
    }
  }
}

}  // namespace

void refreshToRgb(const hw::RefreshView& view, RgbImage& out) {
  const bool text = view.mode == hw::VideoMode::Text;
  out.width = text ? 720 : 320;
  out.height = text ? 400 : 200;
  out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
  if (view.blank) {
    std::fill(out.rgb.begin(), out.rgb.end(), 0);
  } else if (text) {
    textToRgb(view, out);
  } else {
    graphicsToRgb(view, out);
  }
}

}  // namespace intro::media
