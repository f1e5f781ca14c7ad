#include "builtin_show/show_picture.h"

#include <algorithm>
#include <cmath>

namespace intro::builtin_show {

namespace {

using namespace colours;

constexpr int kWidth = 320, kHeight = 200;
constexpr int kHorizon = 130;
constexpr double kSunX = 214, kSunY = kHorizon + 6, kSunRadius = 24, kHaloRadius = 50;
constexpr double kFireX = 268, kFireBase = 186, kFireHeight = 38;
constexpr double kPi = 3.14159265358979323846;

struct Rgb {
  double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A small deterministic random source, so the picture is the same on every build.
class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed) {}
  std::uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  double unit() { return (next() & 0xFFFFFF) / double(0x1000000); }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

 private:
  std::uint32_t state_;
};

class Painter {
 public:
  Painter() { picture_.pixels.assign(kWidth * kHeight, 0); }

  void set(int i, Rgb c) {
    picture_.palette[3 * i] = static_cast<std::uint8_t>(std::lround(std::clamp(c.r, 0.0, 63.0)));
    picture_.palette[3 * i + 1] =
        static_cast<std::uint8_t>(std::lround(std::clamp(c.g, 0.0, 63.0)));
    picture_.palette[3 * i + 2] =
        static_cast<std::uint8_t>(std::lround(std::clamp(c.b, 0.0, 63.0)));
  }
  void plot(int x, int y, int index) {
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight)
      picture_.pixels[y * kWidth + x] = static_cast<std::uint8_t>(index);
  }
  int at(int x, int y) const { return picture_.pixels[y * kWidth + x]; }
  ShowPicture picture_;
};

void paintPalette(Painter& p) {
  // Plain text colours 1 to 15.
  const Rgb text[15] = {{63, 63, 63}, {63, 58, 20}, {63, 40, 10}, {60, 16, 10}, {63, 30, 45},
                        {30, 50, 63}, {20, 60, 60}, {25, 60, 25}, {45, 35, 63}, {58, 48, 12},
                        {50, 50, 50}, {40, 40, 40}, {30, 30, 30}, {20, 20, 20}, {10, 10, 10}};
  for (int i = 0; i < 15; ++i) p.set(1 + i, text[i]);
  // A hue wheel for the text, bright enough to read over the sky.
  for (int i = 0; i <= kRainbowLast - kRainbowFirst; ++i) {
    const double h = i / 32.0 * 6.0;
    const double f = h - std::floor(h);
    Rgb c;
    switch (static_cast<int>(h)) {
      case 0:
        c = {63, 63 * f, 0};
        break;
      case 1:
        c = {63 * (1 - f), 63, 0};
        break;
      case 2:
        c = {0, 63, 63 * f};
        break;
      case 3:
        c = {0, 63 * (1 - f), 63};
        break;
      case 4:
        c = {63 * f, 0, 63};
        break;
      default:
        c = {63, 0, 63 * (1 - f)};
        break;
    }
    p.set(kRainbowFirst + i, mix(c, {63, 63, 63}, 0.25));
  }
  // Sky: night blue at the top, violet, then the orange of the sunset at the horizon.
  for (int i = 0; i <= kSkyLast - kSkyFirst; ++i) {
    const double t = i / 31.0;
    const Rgb c = t < 0.55 ? mix({2, 2, 12}, {22, 8, 30}, t / 0.55)
                           : mix({22, 8, 30}, {63, 32, 12}, (t - 0.55) / 0.45);
    p.set(kSkyFirst + i, c);
  }
  // Stars: one twinkle, each star starting at its own place in it.
  const double twinkle[8] = {63, 46, 28, 14, 8, 14, 28, 46};
  for (int i = 0; i < 8; ++i) p.set(kStarsFirst + i, {twinkle[i], twinkle[i], twinkle[i] + 6});
  // Sun: white-hot middle to an orange rim; halo rings that pulse outwards.
  for (int i = 0; i < 8; ++i) p.set(kSunFirst + i, mix({63, 62, 48}, {63, 36, 8}, i / 7.0));
  for (int i = 0; i < 8; ++i) {
    const double pulse = 0.5 + 0.5 * std::cos(2 * kPi * i / 8);
    p.set(kHaloFirst + i, mix({58, 26, 14}, {63, 48, 22}, pulse));
  }
  // Sea: deep blue with thin light crests; one period of the wave over the range.
  for (int i = 0; i <= kSeaLast - kSeaFirst; ++i) {
    const double crest = std::pow(0.5 + 0.5 * std::cos(2 * kPi * i / 32), 4);
    p.set(kSeaFirst + i, mix({3, 8, 24}, {26, 34, 52}, crest));
  }
  // Glitter of the sun on the water: mostly warm water, a few bright sparks.
  for (int i = 0; i < 16; ++i) {
    const bool spark = i % 5 == 0;
    const bool glint = i % 5 == 2;
    p.set(kGlitterFirst + i, spark ? Rgb{63, 56, 34} : glint ? Rgb{50, 34, 20} : Rgb{20, 16, 28});
  }
  // Fire: two flickers of yellow over deep red within the range.
  for (int i = 0; i <= kFireLast - kFireFirst; ++i) {
    const double f = 0.5 + 0.5 * std::cos(2 * kPi * i * 2 / 32);
    p.set(kFireFirst + i, f > 0.85 ? mix({63, 56, 20}, {63, 63, 48}, (f - 0.85) / 0.15)
                                   : mix({44, 6, 0}, {63, 52, 14}, f / 0.85));
  }
  for (int i = 0; i < 8; ++i) p.set(kHillsFirst + i, mix({4, 2, 8}, {20, 10, 22}, i / 7.0));
  for (int i = 0; i < 8; ++i) {
    const double w = 0.5 + 0.5 * std::sin(2 * kPi * i / 8);
    p.set(kMirrorFirst + i, mix({3, 4, 14}, {12, 9, 24}, w));
  }
  for (int i = 0; i < 16; ++i) p.set(kSandFirst + i, mix({34, 24, 14}, {14, 9, 6}, i / 15.0));
  for (int i = 0; i < 8; ++i) {
    const double f = 0.5 + 0.5 * std::cos(2 * kPi * i / 8);
    p.set(kGlowFirst + i, mix({36, 18, 7}, {54, 30, 10}, f));
  }
  for (int i = 0; i < 8; ++i) p.set(kWoodFirst + i, mix({8, 4, 2}, {26, 14, 6}, i / 7.0));
  for (int i = 0; i < 16; ++i) p.set(kGreyFirst + i, {i * 63.0 / 15, i * 63.0 / 15, i * 63.0 / 15});
  for (int i = 0; i < 8; ++i) {
    const double f = 0.5 + 0.5 * std::cos(2 * kPi * i / 8);
    p.set(kGoldFirst + i, mix({40, 26, 4}, {63, 58, 30}, f));
  }
}

double hillHeight(double x) {
  if (x > 175) return 0;
  const double h = 72 * std::exp(-std::pow((x - 55) / 42, 2)) +
                   38 * std::exp(-std::pow((x - 120) / 24, 2)) + 4 * std::sin(x * 0.31) +
                   2.5 * std::sin(x * 0.77 + 1);
  return std::max(0.0, h - 6);
}

double sandTop(double x) { return 203 - (x - 140) * 0.22 - 3 * std::sin(x * 0.05); }

}  // namespace

ShowPicture drawSunsetCoast() {
  Painter p;
  paintPalette(p);
  Random random(0x5EA5C0A5);

  for (int y = 0; y < kHorizon; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // The sky's gradient, dithered a little so its steps do not show as bands.
      const double t = (y + 1.6 * random.unit()) * 32.0 / kHorizon;
      p.plot(x, y, kSkyFirst + std::clamp(static_cast<int>(t), 0, 31));
    }
  for (int n = 0; n < 110; ++n) {
    const int x = random.below(kWidth), y = random.below(86);
    if (std::hypot(x - kSunX, y - kSunY) > kHaloRadius + 8)
      p.plot(x, y, kStarsFirst + random.below(8));
  }
  for (int y = 0; y < kHorizon; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double d = std::hypot(x - kSunX, y - kSunY);
      if (d <= kSunRadius) {
        p.plot(x, y, kSunFirst + std::min(7, static_cast<int>(d * 8 / (kSunRadius + 1))));
      } else if (d <= kHaloRadius &&
                 random.unit() < std::pow((kHaloRadius - d) / (kHaloRadius - kSunRadius), 1.3)) {
        p.plot(x, y, kHaloFirst + static_cast<int>((d - kSunRadius) / 3) % 8);
      }
    }

  for (int y = kHorizon; y < kHeight; ++y) {
    const double z = y - kHorizon + 1;
    for (int x = 0; x < kWidth; ++x) {
      const double phase = 640 / (z + 5) + (1.2 + z / 40) * std::sin(x * 0.06 + z * 0.9) +
                           0.6 * std::sin(x * 0.17 - z * 0.4);
      p.plot(x, y, kSeaFirst + ((static_cast<int>(std::floor(phase * 2)) % 32) + 32) % 32);
      const double half = 2 + z * 0.3 + 2 * std::sin(z * 0.45);
      if (std::abs(x - kSunX - 3 * std::sin(z * 0.8)) < half && random.unit() < 0.35)
        p.plot(x, y, kGlitterFirst + random.below(16));
    }
  }

  for (int x = 0; x < kWidth; ++x) {
    const double h = hillHeight(x);
    const double slope = hillHeight(x + 1) - h;
    for (int y = static_cast<int>(kHorizon - h); y < kHorizon; ++y) {
      const int shade = 3 + static_cast<int>(std::lround(slope * 1.5)) + random.below(2);
      p.plot(x, y, kHillsFirst + std::clamp(shade, 0, 7));
    }
    // The hills' reflection, broken up by ripples.
    for (int y = kHorizon; y < kHorizon + h * 0.55; ++y)
      if ((y + x / 7) % 3 != 0 || random.unit() < 0.3)
        p.plot(x, y, kMirrorFirst + ((y - kHorizon) / 2 + x / 13 + random.below(2)) % 8);
  }

  for (int x = 140; x < kWidth; ++x)
    for (int y = static_cast<int>(sandTop(x)); y < kHeight; ++y) {
      const int shade = static_cast<int>((y - sandTop(x)) / 2.5) + random.below(2);
      p.plot(x, y, kSandFirst + std::clamp(shade, 0, 15));
      const double d = std::hypot((x - kFireX) * 0.7, (y - kFireBase) * 1.6);
      if (d < 34 && random.unit() < (34 - d) / 34)
        p.plot(x, y, kGlowFirst + static_cast<int>(d / 4) % 8);
    }

  // Two crossed logs and the flames above them.
  for (int i = -14; i <= 14; ++i)
    for (int w = 0; w < 3; ++w) {
      p.plot(static_cast<int>(kFireX) + i, static_cast<int>(kFireBase + 1 + i * 0.12) + w,
             kWoodFirst + 2 + w * 2);
      p.plot(static_cast<int>(kFireX) + i, static_cast<int>(kFireBase + 1 - i * 0.12) + w,
             kWoodFirst + 1 + w * 2);
    }
  for (int y = static_cast<int>(kFireBase - kFireHeight); y < kFireBase; ++y) {
    const double t = (kFireBase - y) / kFireHeight;
    const double half = 12 * std::pow(1 - t, 0.8) * (1 + 0.3 * std::sin(y * 0.7));
    for (int x = static_cast<int>(kFireX - 16); x <= kFireX + 16; ++x) {
      const double dx = std::abs(x - kFireX + 2.5 * std::sin(y * 0.35) * t);
      if (dx < half && random.unit() < 0.92 - 0.3 * t)
        p.plot(x, y,
               kFireFirst + (static_cast<int>(kFireBase - y + dx * 0.6) + random.below(3)) % 32);
    }
  }
  return p.picture_;
}

}  // namespace intro::builtin_show
