#include "libretro/xrgb_picture.h"

#include <array>

namespace intro::libretro {

void XrgbPicture::draw(const hw::RefreshView& view) {
  media::refreshToIndexed(view, indexed_);
  std::array<std::uint32_t, 256> colours;
  for (std::size_t i = 0; i < colours.size(); ++i)
    colours[i] = std::uint32_t{indexed_.palette[3 * i]} << 16 |
                 std::uint32_t{indexed_.palette[3 * i + 1]} << 8 | indexed_.palette[3 * i + 2];
  pixels_.resize(indexed_.pixels.size());
  for (std::size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = colours[indexed_.pixels[i]];
}

}  // namespace intro::libretro
