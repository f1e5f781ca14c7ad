#include "libretro/xrgb_picture.h"

#include <array>

namespace intro::libretro {

namespace {

void lookUp(std::span<const std::uint8_t> indexes, const std::array<std::uint32_t, 256>& colours,
            std::vector<std::uint32_t>& out) {
  out.resize(indexes.size());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = colours[indexes[i]];
}

}  // namespace

void XrgbPicture::draw(const hw::RefreshView& view) {
  std::array<std::uint32_t, 256> colours;
  const auto colour = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
  };
  if (view.mode == hw::VideoMode::Graphics && !view.blank) {
    // The common case, without the indexed copy: each frame-buffer byte is its DAC entry.
    for (std::size_t i = 0; i < colours.size(); ++i)
      colours[i] = colour(media::dacTo8Bit(view.dac[3 * i]), media::dacTo8Bit(view.dac[3 * i + 1]),
                          media::dacTo8Bit(view.dac[3 * i + 2]));
    width_ = 320;
    height_ = 200;
    lookUp(view.frameBuffer, colours, pixels_);
    return;
  }
  media::refreshToIndexed(view, indexed_);
  for (std::size_t i = 0; i < colours.size(); ++i)
    colours[i] =
        colour(indexed_.palette[3 * i], indexed_.palette[3 * i + 1], indexed_.palette[3 * i + 2]);
  width_ = static_cast<unsigned>(indexed_.width);
  height_ = static_cast<unsigned>(indexed_.height);
  lookUp(indexed_.pixels, colours, pixels_);
}

}  // namespace intro::libretro
