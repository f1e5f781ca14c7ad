// A refresh as the monitor showed it, for the window: one DAC index per pixel and the colour of
// each index (the graphics mode's frame buffer itself, the text mode through the shared image of
// media/refresh_image.h), so that the window looks colours up only where it draws.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "live/picture_layout.h"
#include "media/refresh_image.h"

namespace intro::live {

// 1:1, row by row; colours as 0x00RRGGBB.
struct SourcePicture {
  PictureSize size;
  std::vector<std::uint8_t> indexes;
  std::array<std::uint32_t, 256> colours{};
};

inline std::uint32_t packRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}

// indexedScratch is reused storage.
inline void toSourcePicture(const hw::RefreshView& v, SourcePicture& out,
                            media::IndexedImage& indexedScratch) {
  media::refreshToIndexed(v, indexedScratch);
  out.size = {indexedScratch.width, indexedScratch.height};
  out.indexes.swap(indexedScratch.pixels);
  const std::uint8_t* p = indexedScratch.palette.data();
  for (auto& colour : out.colours) {
    colour = packRgb(p[0], p[1], p[2]);
    p += 3;
  }
}

// Each pixel's colour, 1:1 (for a drawing path that takes whole pictures).
inline void toPixels(const SourcePicture& picture, std::vector<std::uint32_t>& out) {
  out.resize(picture.indexes.size());
  std::transform(picture.indexes.begin(), picture.indexes.end(), out.begin(),
                 [&](std::uint8_t i) { return picture.colours[i]; });
}

}  // namespace intro::live
