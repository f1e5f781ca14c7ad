// The CRC-32 checksums a headless trace records for every refresh: the picture (the frame buffer
// in the graphics mode; the text screen and then the character plane in text mode) and the DAC.
// They are kept from one refresh to the next and redone only for what the show changed
// (hw::DisplayChanges), so a trace costs little more than a run without one.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "hw/host.h"

namespace intro::media {

struct RefreshSums {
  std::uint32_t picture = 0;
  std::uint32_t dac = 0;
};

class RefreshChecksums {
 public:
  // The checksums of v; refreshes must come in order, each one handed over by the virtual PC.
  RefreshSums of(const hw::RefreshView& v);

 private:
  void updateFrame(const hw::RefreshView& v);
  unsigned long shiftOperator(std::size_t length);  // zlib's operator for length zero bytes

  std::array<std::uint8_t, 64000> frame_{};  // the frame buffer as frameCrc_ stands for it
  std::vector<std::uint8_t> difference_;
  std::uint32_t frameCrc_ = 0, textCrc_ = 0, dacCrc_ = 0;
  bool frameKnown_ = false, textKnown_ = false, dacKnown_ = false;
  struct Shift {
    long length = -1;
    unsigned long op = 0;
  };
  std::array<Shift, 256> shifts_{};  // operators of recent shift lengths, by a hash of the length
};

// The CRC-32 of a and then b (zlib's, as `crc32` and PNG use; media/crc32.h).
std::uint32_t crc32Of(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b = {});

}  // namespace intro::media
