#include "media/refresh_checksums.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "media/crc32.h"

namespace intro::media {

namespace {

// d = a ^ b, sixteen bytes at a time (GCC's and Clang's vector type: SSE2 on x86-64).
void xorInto(std::uint8_t* d, const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  using Sixteen = std::uint8_t __attribute__((vector_size(16)));
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    Sixteen x, y;
    std::memcpy(&x, a + i, 16);
    std::memcpy(&y, b + i, 16);
    x ^= y;
    std::memcpy(d + i, &x, 16);
  }
  for (; i < n; ++i) d[i] = static_cast<std::uint8_t>(a[i] ^ b[i]);
}

}  // namespace

std::uint32_t crc32Of(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  return crc32Update(crc32Update(0, a), b);
}

RefreshSums RefreshChecksums::of(const hw::RefreshView& v) {
  const bool text = v.mode == hw::VideoMode::Text;
  if (v.changes.text) textKnown_ = false;
  if (v.changes.dac) dacKnown_ = false;
  if (text) {
    if (v.changes.frame()) frameKnown_ = false;  // summed again when the mode comes back
    if (!textKnown_) textCrc_ = crc32Of(v.textScreen, v.fontPlane);
    textKnown_ = true;
  } else {
    updateFrame(v);
  }
  if (!dacKnown_) dacCrc_ = crc32Of(v.dac);
  dacKnown_ = true;
  return {text ? textCrc_ : frameCrc_, dacCrc_};
}

// CRC-32 is affine: for messages of one length, crc(new) = crc(old) ^ L(old ^ new), where L is
// the linear part (the register run from zero, no final inversion). old ^ new is zero outside the
// changed bytes [first, end): zeros before them leave L at zero, and the zeros after them move it
// on by (size - end) bytes, which zlib's combine operator does.
void RefreshChecksums::updateFrame(const hw::RefreshView& v) {
  if (!frameKnown_) {
    std::copy(v.frameBuffer.begin(), v.frameBuffer.end(), frame_.begin());
    frameCrc_ = crc32Of(frame_);
    frameKnown_ = true;
    return;
  }
  if (!v.changes.frame()) return;
  const std::size_t first = v.changes.frameFirst;
  const std::size_t end = std::min(v.changes.frameEnd, frame_.size());
  if (first >= end) return;
  const std::size_t n = end - first;
  std::uint8_t* old = frame_.data() + first;
  const std::uint8_t* now = v.frameBuffer.data() + first;
  if (std::memcmp(old, now, n) == 0) return;  // written again with the same bytes
  difference_.resize(n);
  xorInto(difference_.data(), old, now, n);
  std::memcpy(old, now, n);
  // zlib starts its register at crc ^ 0xFFFFFFFF: a start of 0xFFFFFFFF runs it from zero.
  const std::uint32_t linear = crc32Update(0xFFFFFFFFu, difference_) ^ 0xFFFFFFFFu;
  frameCrc_ ^=
      static_cast<std::uint32_t>(crc32_combine_op(linear, 0, shiftOperator(frame_.size() - end)));
}

// The band moves up and down over a few hundred rows, so a few hundred shift lengths come back
// again and again: their operators are kept.
unsigned long RefreshChecksums::shiftOperator(std::size_t length) {
  Shift& shift = shifts_[static_cast<std::uint32_t>(length) * 0x9E3779B1u >> 24];
  if (shift.length != static_cast<long>(length)) {
    shift.length = static_cast<long>(length);
    shift.op = crc32_combine_gen(shift.length);
  }
  return shift.op;
}

}  // namespace intro::media
