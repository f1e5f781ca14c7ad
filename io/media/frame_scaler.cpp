#include "media/frame_scaler.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace intro::media {

namespace {

std::vector<int> sourceIndexes(int src, int dst) {
  std::vector<int> map(static_cast<std::size_t>(std::max(dst, 0)));
  for (int d = 0; d < dst; ++d)
    map[static_cast<std::size_t>(d)] = static_cast<int>(static_cast<std::int64_t>(d) * src / dst);
  return map;
}

// The first and one-past-last output index whose source lies in [first, last).
std::pair<int, int> outputSpan(const std::vector<int>& map, int first, int last) {
  const auto begin = std::lower_bound(map.begin(), map.end(), first);
  const auto end = std::lower_bound(begin, map.end(), last);
  return {static_cast<int>(begin - map.begin()), static_cast<int>(end - map.begin())};
}

// Output columns x0 to x0 + width - 1 of a row shown twice as wide: each source dot twice (the
// common 320 to 640), without looking up each column's source.
void doubleRow(const std::uint8_t* src, int x0, int width, std::uint8_t* out) {
  int x = 0;
  if (x0 % 2 != 0 && width > 0) {  // starts on the second half of a dot
    out[0] = src[x0 / 2];
    x = 1;
  }
#if defined(__SSE2__)
  for (; x + 32 <= width; x += 32) {  // sixteen dots at a time
    const __m128i dots = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + (x0 + x) / 2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi8(dots, dots));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 16), _mm_unpackhi_epi8(dots, dots));
  }
#endif
  for (; x + 2 <= width; x += 2) {
    const std::uint8_t dot = src[(x0 + x) / 2];
    out[x] = dot;
    out[x + 1] = dot;
  }
  if (x < width) out[x] = src[(x0 + x) / 2];
}

}  // namespace

NearestScaler::NearestScaler(int srcWidth, int srcHeight, int dstWidth, int dstHeight)
    : srcWidth_(srcWidth),
      srcHeight_(srcHeight),
      srcX_(sourceIndexes(srcWidth, dstWidth)),
      srcY_(sourceIndexes(srcHeight, dstHeight)) {}

PixelRect NearestScaler::dstRectShowing(const PixelRect& src) const {
  const auto [x0, x1] = outputSpan(srcX_, src.x, src.x + src.width);
  const auto [y0, y1] = outputSpan(srcY_, src.y, src.y + src.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect NearestScaler::srcRectShown(const PixelRect& dst) const {
  if (dst.empty()) return {};
  const int x0 = srcX_[static_cast<std::size_t>(dst.x)];
  const int x1 = srcX_[static_cast<std::size_t>(dst.x + dst.width - 1)];
  const int y0 = srcY_[static_cast<std::size_t>(dst.y)];
  const int y1 = srcY_[static_cast<std::size_t>(dst.y + dst.height - 1)];
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

void NearestScaler::scale(const std::uint8_t* src, const PixelRect& dst, std::uint8_t* out) const {
  const bool sameWidth = dstWidth() == srcWidth_;
  int lastSrcRow = -1;
  const std::uint8_t* lastRow = nullptr;
  for (int y = dst.y; y < dst.y + dst.height; ++y) {
    const int sy = srcY_[static_cast<std::size_t>(y)];
    std::uint8_t* row = out + static_cast<std::size_t>(y - dst.y) * dst.width;
    if (sy == lastSrcRow) {
      std::memcpy(row, lastRow, static_cast<std::size_t>(dst.width));  // a repeated row
    } else {
      const std::uint8_t* s = src + static_cast<std::size_t>(sy) * srcWidth_;
      if (sameWidth) {
        std::memcpy(row, s + dst.x, static_cast<std::size_t>(dst.width));
      } else if (dstWidth() == 2 * srcWidth_) {
        doubleRow(s, dst.x, dst.width, row);
      } else {
        for (int x = 0; x < dst.width; ++x) row[x] = s[srcX_[static_cast<std::size_t>(dst.x + x)]];
      }
    }
    lastSrcRow = sy;
    lastRow = row;
  }
}

}  // namespace intro::media
