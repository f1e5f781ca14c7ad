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

// A graphics-mode refresh shown from the refresh's own frame bytes: while this lives they are
// `picture`'s indexes, swapped in instead of copied (64,000 bytes a present), and then they go
// back. Only for a frame of 320 x 200 bytes and a full DAC (usable() says so).
class LentFrame {
 public:
  static bool usable(const std::vector<std::uint8_t>& frame, std::size_t dacBytes) {
    return frame.size() == kWidth * kHeight && dacBytes >= 768;
  }
  LentFrame(std::vector<std::uint8_t>& frame, const std::uint8_t* dac, SourcePicture& picture)
      : frame_(frame), picture_(picture) {
    picture.size = {kWidth, kHeight};
    picture.indexes.swap(frame);
    for (auto& colour : picture.colours) {
      colour =
          packRgb(media::dacTo8Bit(dac[0]), media::dacTo8Bit(dac[1]), media::dacTo8Bit(dac[2]));
      dac += 3;
    }
  }
  ~LentFrame() { picture_.indexes.swap(frame_); }
  LentFrame(const LentFrame&) = delete;
  LentFrame& operator=(const LentFrame&) = delete;

 private:
  static constexpr int kWidth = 320, kHeight = 200;
  std::vector<std::uint8_t>& frame_;
  SourcePicture& picture_;
};

// The picture 1:1 as 8-bit RGB: what the show itself showed, 320 x 200 or 720 x 400.
inline media::RgbImage toRgbImage(const SourcePicture& picture) {
  media::RgbImage image{picture.size.width, picture.size.height, {}};
  image.rgb.reserve(picture.indexes.size() * 3);
  for (std::uint8_t i : picture.indexes) {
    const std::uint32_t c = picture.colours[i];
    image.rgb.push_back(static_cast<std::uint8_t>(c >> 16));
    image.rgb.push_back(static_cast<std::uint8_t>(c >> 8));
    image.rgb.push_back(static_cast<std::uint8_t>(c));
  }
  return image;
}

// Each pixel's colour, 1:1 (for a drawing path that takes whole pictures).
inline void toPixels(const SourcePicture& picture, std::vector<std::uint32_t>& out) {
  out.resize(picture.indexes.size());
  std::transform(picture.indexes.begin(), picture.indexes.end(), out.begin(),
                 [&](std::uint8_t i) { return picture.colours[i]; });
}

}  // namespace intro::live
