#include "media/refresh_checksums.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace intro::media {

std::uint32_t crc32Of(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, a.data(), static_cast<uInt>(a.size()));
  if (!b.empty()) crc = crc32(crc, b.data(), static_cast<uInt>(b.size()));
  return static_cast<std::uint32_t>(crc);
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
  std::uint8_t* d = difference_.data();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {  // eight bytes at a time
    std::uint64_t a, b;
    std::memcpy(&a, old + i, 8);
    std::memcpy(&b, now + i, 8);
    a ^= b;
    std::memcpy(d + i, &a, 8);
  }
  for (; i < n; ++i) d[i] = static_cast<std::uint8_t>(old[i] ^ now[i]);
  std::memcpy(old, now, n);
  // zlib starts its register at crc ^ 0xFFFFFFFF: a start of 0xFFFFFFFF runs it from zero.
  const uLong linear =
      crc32(0xFFFFFFFFul, difference_.data(), static_cast<uInt>(difference_.size())) ^ 0xFFFFFFFFul;
  const auto after = static_cast<long>(frame_.size() - end);
  if (after != shiftLength_) {
    shiftOperator_ = crc32_combine_gen(after);
    shiftLength_ = after;
  }
  frameCrc_ ^= static_cast<std::uint32_t>(crc32_combine_op(linear, 0, shiftOperator_));
}

}  // namespace intro::media
