// The refresh the page's canvas is to show, kept until the page draws it: it tells whether a
// refresh looks any different from the one before (a standing picture, a pause, a blank screen
// need no drawing) and keeps a copy, so that only the last refresh before the page yields to the
// browser is drawn. Pure, so it is tested without a browser.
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
    n_ = view.n;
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

  // The refresh taken last, as it stood (its n, mode, blanking and display bytes).
  hw::RefreshView view() const {
    hw::RefreshView v;
    v.n = n_;
    v.mode = mode_;
    v.blank = blank_;
    (mode_ == hw::VideoMode::Graphics ? v.frameBuffer : v.textScreen) = screen_;
    v.fontPlane = font_;
    v.dac = dac_;
    return v;
  }

 private:
  static bool same(std::span<const std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

  bool any_ = false;
  std::int64_t n_ = 0;
  hw::VideoMode mode_ = hw::VideoMode::Text;
  bool blank_ = false;
  std::vector<std::uint8_t> screen_, font_, dac_;
};

}  // namespace intro::web
