// A refresh as the front end takes a picture: 32-bit pixels, 0x00RRGGBB, in the mode's own dots
// (320 x 200 in the graphics mode, 720 x 400 for the text screen), every colour through the DAC
// as the monitor showed it; a blanked screen is black.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hw/host.h"
#include "media/refresh_image.h"

namespace intro::libretro {

class XrgbPicture {
 public:
  void draw(const hw::RefreshView& view);
  const std::uint32_t* pixels() const { return pixels_.data(); }
  unsigned width() const { return width_; }
  unsigned height() const { return height_; }
  std::size_t pitch() const { return sizeof(std::uint32_t) * width(); }

 private:
  media::IndexedImage indexed_;  // for the text screen and a blanked screen
  std::vector<std::uint32_t> pixels_;
  unsigned width_ = 0, height_ = 0;
};

}  // namespace intro::libretro
