#include "scroller/band_compose.h"

#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace intro::scroller {

namespace {

// 0xFF in every byte of v that is not zero, 0 in the others.
constexpr std::uint64_t nonZeroBytes(std::uint64_t v) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
  const std::uint64_t high = (((v & kLow7) + kLow7) | v) & ~kLow7;  // bit 7 of each byte
  return (high >> 7) * 0xFF;
}
static_assert(nonZeroBytes(0x0001'8000'7F00'FF10) == 0x00FF'FF00'FF00'FFFF);

bool isMaskedColour(const MaskedColours& masked, std::uint8_t colour) {
  for (std::size_t i = 0; i < masked.count; ++i)
    if (masked.colours[i] == colour) return true;
  return false;
}

// The columns of [from, right) of one row, pixel by pixel.
void composePixels(const std::uint8_t* band, std::uint8_t* picture, std::size_t from,
                   std::size_t right, const MaskedColours& masked) {
  for (std::size_t x = from; x < right; ++x)
    if (band[x] != 0 && !isMaskedColour(masked, picture[x])) picture[x] = band[x];
}

#if defined(__SSE2__)
// The masked colours as runs of consecutive colours: masked shows often mask a cycling range.
struct ColourRuns {
  std::array<std::uint8_t, 8> first{}, extra{};  // colours first[i] to first[i] + extra[i]
  std::size_t count = 0;
};

ColourRuns colourRuns(const MaskedColours& masked) {
  std::array<std::uint8_t, 8> sorted = masked.colours;
  for (std::size_t i = 1; i < masked.count; ++i)  // insertion sort: eight colours at most
    for (std::size_t k = i; k > 0 && sorted[k - 1] > sorted[k]; --k)
      std::swap(sorted[k - 1], sorted[k]);
  ColourRuns runs;
  for (std::size_t i = 0; i < masked.count; ++i) {
    const int c = sorted[i];
    if (runs.count > 0) {
      const std::size_t last = runs.count - 1;
      if (c <= runs.first[last] + runs.extra[last] + 1) {  // in the run or just after it
        runs.extra[last] = static_cast<std::uint8_t>(c - runs.first[last]);
        continue;
      }
    }
    runs.first[runs.count] = static_cast<std::uint8_t>(c);
    runs.extra[runs.count] = 0;
    ++runs.count;
  }
  return runs;
}

// Tests as many runs as there are indexes I (runs padded with its first, which tests alike),
// written out so that their colours stay in registers. A pixel p is in the run from f to f + e
// when p - f, wrapping, is at most e: its saturating difference from e is 0, so the least of
// those differences over the runs is 0 for a masked pixel.
template <std::size_t... I>
void composeVectors(const BandRows& r, const ColourRuns& runs, const MaskedColours& masked,
                    std::index_sequence<I...>) {
  [[maybe_unused]] const __m128i first[sizeof...(I) + 1] = {
      _mm_set1_epi8(static_cast<char>(runs.first[I < runs.count ? I : 0]))...};
  [[maybe_unused]] const __m128i extra[sizeof...(I) + 1] = {
      _mm_set1_epi8(static_cast<char>(runs.extra[I < runs.count ? I : 0]))...};
  const __m128i zero = _mm_setzero_si128();
  const std::size_t left = r.left, right = r.right;
  for (std::size_t row = 0; row < r.rows; ++row) {
    const std::uint8_t* band = r.band + r.bandStride * row;
    std::uint8_t* picture = r.picture + r.pictureStride * row;
    std::size_t x = left;
    for (; x + 16 <= right; x += 16) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(band + x));
      __m128i keep = _mm_cmpeq_epi8(b, zero);           // 0xFF where the picture's pixel stays
      if (_mm_movemask_epi8(keep) == 0xFFFF) continue;  // nothing of the band here
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture + x));
      if constexpr (sizeof...(I) > 0) {
        __m128i least = _mm_set1_epi8(-1);
        ((least = _mm_min_epu8(least, _mm_subs_epu8(_mm_sub_epi8(p, first[I]), extra[I]))), ...);
        keep = _mm_or_si128(keep, _mm_cmpeq_epi8(least, zero));
      }
      const __m128i out = _mm_or_si128(_mm_and_si128(keep, p), _mm_andnot_si128(keep, b));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(picture + x), out);
    }
    composePixels(band, picture, x, right, masked);
  }
}
#endif

}  // namespace

void composeRowsEightAtATime(const BandRows& r, const MaskedColours& masked) {
  // Every colour at once, as a byte mask: 0xFF where a band pixel may cover the colour.
  std::array<std::uint8_t, 256> coverable;
  coverable.fill(0xFF);
  for (std::size_t i = 0; i < masked.count; ++i) coverable[masked.colours[i]] = 0;
  for (std::size_t row = 0; row < r.rows; ++row) {
    const std::uint8_t* band = r.band + r.bandStride * row;
    std::uint8_t* picture = r.picture + r.pictureStride * row;
    std::size_t x = r.left;
    // Without a branch on any one pixel (text edges and masked colours are unpredictable), and
    // empty stretches of the band passed over.
    for (; x + 8 <= r.right; x += 8) {
      std::uint64_t eightBand, eightPicture;
      std::memcpy(&eightBand, band + x, sizeof eightBand);
      std::uint64_t drawn = nonZeroBytes(eightBand);
      if (drawn == 0) continue;
      std::memcpy(&eightPicture, picture + x, sizeof eightPicture);
      if (masked.count > 0) {
        std::array<std::uint8_t, 8> cover;
        for (std::size_t i = 0; i < 8; ++i) cover[i] = coverable[picture[x + i]];
        std::uint64_t eightCover;
        std::memcpy(&eightCover, cover.data(), sizeof eightCover);
        drawn &= eightCover;
      }
      eightPicture = (eightBand & drawn) | (eightPicture & ~drawn);
      std::memcpy(picture + x, &eightPicture, sizeof eightPicture);
    }
    composePixels(band, picture, x, r.right, masked);
  }
}

#if defined(__SSE2__)
void composeRowsSixteenAtATime(const BandRows& r, const MaskedColours& masked) {
  const ColourRuns runs = colourRuns(masked);
  if (runs.count == 0)
    composeVectors(r, runs, masked, std::make_index_sequence<0>());
  else if (runs.count == 1)
    composeVectors(r, runs, masked, std::make_index_sequence<1>());
  else if (runs.count <= 2)
    composeVectors(r, runs, masked, std::make_index_sequence<2>());
  else if (runs.count <= 4)
    composeVectors(r, runs, masked, std::make_index_sequence<4>());
  else
    composeVectors(r, runs, masked, std::make_index_sequence<8>());
}
#endif

void composeRows(const BandRows& rows, const MaskedColours& masked) {
#if defined(__SSE2__)
  composeRowsSixteenAtATime(rows, masked);
#else
  composeRowsEightAtATime(rows, masked);
#endif
}

}  // namespace intro::scroller
