// A refresh as the monitor showed it, as 32-bit pixels 0x00RRGGBB for the window: the graphics
// mode through a 256-entry table straight from the DAC, the text mode through the shared image
// of media/refresh_image.h.
#pragma once

#include <array>
#include <cstdint>

#include "live/window_view.h"
#include "media/refresh_image.h"

namespace intro::live {

inline std::uint32_t packRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}

// rgbScratch is reused storage for the text mode.
inline void toSourcePicture(const hw::RefreshView& v, SourcePicture& out,
                            media::RgbImage& rgbScratch) {
  if (v.mode == hw::VideoMode::Graphics && !v.blank && v.frameBuffer.size() == 64000 &&
      v.dac.size() == 768) {
    std::array<std::uint32_t, 256> colour;
    for (std::size_t i = 0; i < 256; ++i)
      colour[i] = packRgb(media::dacTo8Bit(v.dac[3 * i]), media::dacTo8Bit(v.dac[3 * i + 1]),
                          media::dacTo8Bit(v.dac[3 * i + 2]));
    out.size = {320, 200};
    out.pixels.resize(64000);
    for (std::size_t i = 0; i < 64000; ++i) out.pixels[i] = colour[v.frameBuffer[i]];
    return;
  }
  media::refreshToRgb(v, rgbScratch);
  out.size = {rgbScratch.width, rgbScratch.height};
  out.pixels.resize(static_cast<std::size_t>(rgbScratch.width) *
                    static_cast<std::size_t>(rgbScratch.height));
  const std::uint8_t* p = rgbScratch.rgb.data();
  for (auto& pixel : out.pixels) {
    pixel = packRgb(p[0], p[1], p[2]);
    p += 3;
  }
}

}  // namespace intro::live
