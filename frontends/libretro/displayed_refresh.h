// The VGA as one refresh showed it, in one block of bytes: the frame buffer, the text screen, the
// character plane, the DAC, the mode and the screen-off bit. The core keeps the last refresh it
// showed so and offers the block to the front end as its video memory (for memory viewers, and
// for tests that check the refreshes against a headless trace's checksums).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "hw/host.h"
#include "hw/virtual_pc.h"

namespace intro::libretro {

class DisplayedRefresh {
 public:
  static constexpr std::size_t kFrameAt = 0;
  static constexpr std::size_t kTextAt = kFrameAt + 64000;
  static constexpr std::size_t kFontAt = kTextAt + hw::VirtualPC::kTextScreenBytes;
  static constexpr std::size_t kDacAt = kFontAt + hw::VirtualPC::kFontPlaneBytes;
  static constexpr std::size_t kModeAt = kDacAt + 768;  // 3 (text) or 0x13 (graphics)
  static constexpr std::size_t kBlankAt = kModeAt + 1;  // 1 while the screen was off
  static constexpr std::size_t kBytes = kBlankAt + 1;

  DisplayedRefresh() { bytes_[kModeAt] = static_cast<std::uint8_t>(hw::VideoMode::Text); }

  void take(const hw::RefreshView& v) {
    const auto& c = v.changes;
    changed_ =
        c.frame() || c.text || c.dac || v.mode != mode() || v.blank != (bytes_[kBlankAt] != 0);
    n_ = v.n;
    put(kFrameAt, v.frameBuffer);
    put(kTextAt, v.textScreen);
    put(kFontAt, v.fontPlane);
    put(kDacAt, v.dac);
    bytes_[kModeAt] = static_cast<std::uint8_t>(v.mode);
    bytes_[kBlankAt] = v.blank ? 1 : 0;
  }

  // The refresh as the virtual PC handed it over (its spans point into this block).
  hw::RefreshView view() const {
    hw::RefreshView v;
    v.n = n_;
    v.mode = mode();
    v.blank = bytes_[kBlankAt] != 0;
    v.frameBuffer = part(kFrameAt, kTextAt);
    v.textScreen = part(kTextAt, kFontAt);
    v.fontPlane = part(kFontAt, kDacAt);
    v.dac = part(kDacAt, kModeAt);
    return v;
  }

  hw::VideoMode mode() const {
    return bytes_[kModeAt] == static_cast<std::uint8_t>(hw::VideoMode::Graphics)
               ? hw::VideoMode::Graphics
               : hw::VideoMode::Text;
  }
  std::int64_t n() const { return n_; }  // -1 before the first refresh
  // False when the refresh shows what the one handed over before it showed.
  bool changed() const { return changed_; }
  std::uint8_t* data() { return bytes_.data(); }

 private:
  void put(std::size_t at, std::span<const std::uint8_t> from) {
    std::copy_n(from.begin(), std::min(from.size(), kBytes - at), bytes_.begin() + at);
  }
  std::span<const std::uint8_t> part(std::size_t from, std::size_t to) const {
    return {bytes_.data() + from, to - from};
  }

  std::array<std::uint8_t, kBytes> bytes_{};
  std::int64_t n_ = -1;
  bool changed_ = true;
};

}  // namespace intro::libretro
