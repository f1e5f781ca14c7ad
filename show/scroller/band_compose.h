// The band's rows laid over the picture's: a band pixel covers the picture's where it is not 0
// and the picture's colour is not masked, in columns left up to right. Sixteen pixels at a time
// where the processor has 16-byte vectors (SSE2, every x86-64), eight at a time elsewhere; both
// give the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace intro::scroller {

// The picture's colours that the band may not cover.
struct MaskedColours {
  std::array<std::uint8_t, 8> colours{};
  std::size_t count = 0;
};

// The rows of a band and of the picture under it.
struct BandRows {
  const std::uint8_t* band;
  std::size_t bandStride;
  std::uint8_t* picture;  // composed in place
  std::size_t pictureStride;
  std::size_t rows;
  std::size_t left, right;  // columns [left, right); right within both rows
};

void composeRows(const BandRows& rows, const MaskedColours& masked);

// The two ways of composeRows, for tests and benchmarks to hold against each other.
void composeRowsEightAtATime(const BandRows& rows, const MaskedColours& masked);
#if defined(__SSE2__)
inline constexpr bool kComposeHasVectors = true;
void composeRowsSixteenAtATime(const BandRows& rows, const MaskedColours& masked);
#else
inline constexpr bool kComposeHasVectors = false;
#endif

}  // namespace intro::scroller
