#include "media/refresh_image.h"

#include <algorithm>

#include "hw/standard_palettes.h"

namespace intro::media {

namespace {

constexpr int kGraphicsWidth = 320, kGraphicsHeight = 200;
constexpr int kTextWidth = 720, kTextHeight = 400;

// VGA text mode: 80 x 25 cells of 9 x 16 dots. The ninth dot repeats the eighth for the line
// graphics codes 0xC0 to 0xDF and shows the background otherwise. Blinking is off, so attribute
// bit 7 selects one of 16 background colours.
void textToIndexes(const hw::RefreshView& v, std::uint8_t* out) {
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
        std::uint8_t* p = out + (16 * row + y) * kTextWidth + 9 * col;
        for (int x = 0; x < 9; ++x) {
          const bool on = x < 8 ? (bits >> (7 - x)) & 1 : lineGraphics && (bits & 1);
          p[x] = on ? fg : bg;
        }
      }
    }
  }
}

}  // namespace

void refreshToIndexed(const hw::RefreshView& view, IndexedImage& out) {
  const bool text = view.mode == hw::VideoMode::Text;
  out.width = text ? kTextWidth : kGraphicsWidth;
  out.height = text ? kTextHeight : kGraphicsHeight;
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  if (view.blank) {
    std::fill(out.pixels.begin(), out.pixels.end(), 0);
    out.palette.fill(0);
    return;
  }
  for (std::size_t i = 0; i < out.palette.size(); ++i) out.palette[i] = dacTo8Bit(view.dac[i]);
  if (text) {
    textToIndexes(view, out.pixels.data());
  } else {
    std::copy(view.frameBuffer.begin(), view.frameBuffer.end(), out.pixels.begin());
  }
}

void refreshToRgb(const hw::RefreshView& view, RgbImage& out) {
  thread_local IndexedImage indexed;
  refreshToIndexed(view, indexed);
  out.width = indexed.width;
  out.height = indexed.height;
  out.rgb.resize(indexed.pixels.size() * 3);
  std::uint8_t* p = out.rgb.data();
  for (std::uint8_t index : indexed.pixels) {
    std::copy_n(indexed.palette.data() + 3 * index, 3, p);
    p += 3;
  }
}

}  // namespace intro::media
