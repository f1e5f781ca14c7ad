#include "hw/standard_palettes.h"

namespace intro::hw {

namespace {

// The 24 hues of one block walk around the colour circle from blue through magenta, red, yellow,
// green and cyan back towards blue, each step moving one component along a ramp of five levels
// (lo .. hi). A block is one intensity (hi) and one saturation (lo).
void hueBlock(DacColours& p, int first, const std::array<std::uint8_t, 5>& ramp) {
  const std::uint8_t lo = ramp[0], hi = ramp[4];
  int e = first;
  auto put = [&](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    p[3 * e] = r;
    p[3 * e + 1] = g;
    p[3 * e + 2] = b;
    ++e;
  };
  for (int i = 0; i < 4; ++i) put(ramp[i], lo, hi);  // blue -> magenta: red rises
  for (int i = 4; i > 0; --i) put(hi, lo, ramp[i]);  // magenta -> red: blue falls
  for (int i = 0; i < 4; ++i) put(hi, ramp[i], lo);  // red -> yellow: green rises
  for (int i = 4; i > 0; --i) put(ramp[i], hi, lo);  // yellow -> green: red falls
  for (int i = 0; i < 4; ++i) put(lo, hi, ramp[i]);  // green -> cyan: blue rises
  for (int i = 4; i > 0; --i) put(lo, ramp[i], hi);  // cyan -> blue: green falls
}

DacColours makeMode13() {
  DacColours p{};
  // The EGA colours: primaries at 2/3 (42), the intensity bit adds 1/3 (21); colour 6 is brown.
  for (int i = 0; i < 16; ++i) {
    const std::uint8_t add = (i & 8) ? 21 : 0;
    p[3 * i] = static_cast<std::uint8_t>(((i & 4) ? 42 : 0) + add);
    p[3 * i + 1] = static_cast<std::uint8_t>(((i & 2) ? 42 : 0) + add);
    p[3 * i + 2] = static_cast<std::uint8_t>(((i & 1) ? 42 : 0) + add);
  }
  p[3 * 6 + 1] = 21;
  constexpr std::uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i)
    p[3 * (16 + i)] = p[3 * (16 + i) + 1] = p[3 * (16 + i) + 2] = kGreys[i];
  // Three intensities (63, 28, 16), each with high, medium and low saturation.
  constexpr std::array<std::array<std::uint8_t, 5>, 9> kRamps = {{
      {0, 16, 31, 47, 63},
      {31, 39, 47, 55, 63},
      {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},
      {14, 17, 21, 24, 28},
      {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},
      {8, 10, 12, 14, 16},
      {11, 12, 13, 15, 16},
  }};
  for (int b = 0; b < 9; ++b) hueBlock(p, 32 + 24 * b, kRamps[b]);
  return p;  // 248 to 255 stay black
}

DacColours makeTextMode() {
  DacColours p{};
  // Entry bits: 0 blue, 1 green, 2 red at 2/3 (42); 3 blue, 4 green, 5 red at 1/3 (21).
  for (int i = 0; i < 64; ++i) {
    p[3 * i] = static_cast<std::uint8_t>(((i & 4) ? 42 : 0) + ((i & 32) ? 21 : 0));
    p[3 * i + 1] = static_cast<std::uint8_t>(((i & 2) ? 42 : 0) + ((i & 16) ? 21 : 0));
    p[3 * i + 2] = static_cast<std::uint8_t>(((i & 1) ? 42 : 0) + ((i & 8) ? 21 : 0));
  }
  return p;
}

}  // namespace

const DacColours& mode13Palette() {
  static const DacColours p = makeMode13();
  return p;
}

const DacColours& textModePalette() {
  static const DacColours p = makeTextMode();
  return p;
}

const std::array<std::uint8_t, 16>& textAttributeToDac() {
  static const std::array<std::uint8_t, 16> m = {0,  1,  2,  3,  4,  5,  20, 7,
                                                 56, 57, 58, 59, 60, 61, 62, 63};
  return m;
}

}  // namespace intro::hw
