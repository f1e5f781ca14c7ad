// What the page's canvas shows, to tell whether a refresh looks any different: most refreshes of
// a show repeat the one before (a main-loop frame spans two), and a canvas that is not redrawn
// costs the browser nothing. Pure, so it is tested without a browser.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "hw/host.h"

namespace intro::web {

class ShownPicture {
 public:
  // Takes the refresh as the one shown; true when it looks different from the one before (the
  // first always does). The same mode, blanking and display bytes always look the same; a
  // blanked screen is black whatever the display memory holds.
  bool update(const hw::RefreshView& view) {
    const bool graphics = view.mode == hw::VideoMode::Graphics;
    const std::span<const std::uint8_t> none;
    const auto screen = view.blank ? none : graphics ? view.frameBuffer : view.textScreen;
    const auto font = view.blank || graphics ? none : view.fontPlane;
    const auto dac = view.blank ? none : view.dac;
    if (any_ && mode_ == view.mode && blank_ == view.blank && same(screen, screen_) &&
        same(font, font_) && same(dac, dac_))
      return false;
    any_ = true;
    mode_ = view.mode;
    blank_ = view.blank;
    screen_.assign(screen.begin(), screen.end());
    font_.assign(font.begin(), font.end());
    dac_.assign(dac.begin(), dac.end());
    return true;
  }

 private:
  static bool same(std::span<const std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

  bool any_ = false;
  hw::VideoMode mode_ = hw::VideoMode::Text;
  bool blank_ = false;
  std::vector<std::uint8_t> screen_, font_, dac_;
};

}  // namespace intro::web
