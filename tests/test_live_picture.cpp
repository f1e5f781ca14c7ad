// The live window's picture: where it goes in the window, how it is scaled, and what the CPU
// scaler draws. No display is needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "live/picture_layout.h"
#include "live/sharp_scaler.h"
#include "live/source_picture.h"
#include "media/refresh_image.h"
#include "recording_host.h"

namespace intro::live {
namespace {

struct FitCase {
  PictureSize window;
  PictureSize shape;
  PictureRect expected;
};

TEST(LivePictureLayout, FitsTheLargestCentredPictureAndLeavesABlackBorder) {
  const FitCase cases[] = {
      {{960, 720}, {4, 3}, {0, 0, 960, 720}},         // exactly 4:3
      {{1920, 1080}, {4, 3}, {240, 0, 1440, 1080}},   // wide screen: border left and right
      {{800, 900}, {4, 3}, {0, 150, 800, 600}},       // tall window: border above and below
      {{640, 400}, {320, 200}, {0, 0, 640, 400}},     // square pixels at 2x
      {{1000, 720}, {720, 400}, {0, 82, 1000, 555}},  // text screen with square pixels
      {{1, 1}, {4, 3}, {0, 0, 1, 1}},                 // never empty
      {{0, 0}, {4, 3}, {0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fitPicture(c.window, c.shape), c.expected)
        << c.window.width << "x" << c.window.height;
  }
}

TEST(LivePictureLayout, GraphicsAndTextBothFillA43MonitorUnlessPixelsAreSquare) {
  EXPECT_EQ(displayShape({320, 200}, true), (PictureSize{4, 3}));
  EXPECT_EQ(displayShape({720, 400}, true), (PictureSize{4, 3}));
  EXPECT_EQ(displayShape({320, 200}, false), (PictureSize{320, 200}));
  EXPECT_EQ(baseWindowSize(true), (PictureSize{320, 240}));
  EXPECT_EQ(baseWindowSize(false), (PictureSize{320, 200}));
}

TEST(LivePictureLayout, DefaultWindowIsTheLargestWholeMultipleInFourFifthsOfTheDesktop) {
  EXPECT_EQ(defaultScale({1920, 1080}, true), 3);   // 960 x 720
  EXPECT_EQ(defaultScale({3840, 2160}, true), 7);   // 2240 x 1680
  EXPECT_EQ(defaultScale({1920, 1080}, false), 4);  // 1280 x 800
  EXPECT_EQ(defaultScale({640, 480}, true), 1);
  EXPECT_EQ(defaultScale({100, 100}, true), 1);  // never below 1
}

struct PlanCase {
  PictureSize source, picture;
  bool filtering;
  ScalingKind kind;
  PictureSize prescaled;
};

TEST(LivePictureLayout, ScalingIsNearestForWholeMultiplesAndSharpOtherwise) {
  const PlanCase cases[] = {
      {{320, 200}, {640, 400}, false, ScalingKind::Nearest, {640, 400}},
      {{320, 200}, {1600, 1200}, false, ScalingKind::Nearest, {1600, 1200}},  // 5 x 6
      {{320, 200}, {960, 720}, false, ScalingKind::SharpLinear, {960, 600}},
      {{320, 200}, {1440, 1080}, false, ScalingKind::SharpLinear, {1280, 1000}},
      {{720, 400}, {960, 720}, false, ScalingKind::SharpLinear, {720, 400}},
      {{320, 200}, {200, 150}, false, ScalingKind::SharpLinear, {320, 200}},  // smaller
      {{320, 200}, {640, 400}, true, ScalingKind::Linear, {320, 200}},
  };
  for (const auto& c : cases) {
    const ScalingPlan plan = planScaling(c.source, c.picture, c.filtering);
    EXPECT_EQ(plan.kind, c.kind) << c.picture.width << "x" << c.picture.height;
    EXPECT_EQ(plan.prescaled, c.prescaled) << c.picture.width << "x" << c.picture.height;
  }
}

TEST(LiveSharpScaler, AxisTapsMixOnlyAtTheEdgesOfEnlargedPixels) {
  // 200 rows enlarged 3 times (600) shown 720 high: a 1.2 stretch. Every output row maps to one
  // or two neighbouring source rows, in order, covering every source row.
  const auto taps = scaleTaps(200, 3, 720);
  ASSERT_EQ(taps.size(), 720u);
  int mixed = 0;
  for (std::size_t i = 0; i < taps.size(); ++i) {
    const ScaleTap& t = taps[i];
    EXPECT_GE(t.first, 0);
    EXPECT_LT(t.second, 200);
    EXPECT_TRUE(t.second == t.first || t.second == t.first + 1) << i;
    EXPECT_GE(t.weight, 0);
    EXPECT_LT(t.weight, 256);
    if (i > 0) {
      EXPECT_GE(t.first, taps[i - 1].first);
    }
    if (t.weight != 0) ++mixed;
  }
  EXPECT_EQ(taps.front().first, 0);
  EXPECT_EQ(taps.back().first, 199);
  // Each source row spans 3.6 output rows; only the one or two that straddle an edge mix.
  EXPECT_GT(mixed, 199);
  EXPECT_LE(mixed, 2 * 199);
  // The middle of a source row's span is never mixed: row 100 covers output rows 360..363.
  EXPECT_EQ(taps[361], (ScaleTap{100, 100, 0}));
  EXPECT_EQ(taps[362], (ScaleTap{100, 100, 0}));
}

TEST(LiveSharpScaler, NearestTapsRepeatEachSourcePixel) {
  const auto taps = scaleTaps(320, 0, 960);
  for (int i = 0; i < 960; ++i)
    EXPECT_EQ(taps[static_cast<std::size_t>(i)], (ScaleTap{i / 3, i / 3, 0}));
}

TEST(LiveSharpScaler, MixingWeighsEachChannelAndKeepsTheEnds) {
  EXPECT_EQ(mixPixels(0x00FF8000u, 0x00000000u, 0), 0x00FF8000u);
  EXPECT_EQ(mixPixels(0x00FF8000u, 0x0000FF10u, 128), 0x007FBF08u);
  EXPECT_EQ(mixPixels(0x00FFFFFFu, 0x00FFFFFFu, 200), 0x00FFFFFFu);  // no channel spills over
  EXPECT_EQ(mixPixels(0x00000000u, 0x00FFFFFFu, 255), 0x00FEFEFEu);
}

// A source picture in which every pixel has its own colour.
std::vector<std::uint32_t> numberedPixels(PictureSize size) {
  std::vector<std::uint32_t> p(static_cast<std::size_t>(size.width * size.height));
  std::iota(p.begin(), p.end(), 0x000100u);
  return p;
}

TEST(LiveSharpScaler, WholeMultiplesCopyEachPixelIntoItsBlock) {
  const PictureSize source{320, 200}, output{640, 400};
  const auto src = numberedPixels(source);
  SharpScaler scaler(source, output, planScaling(source, output, false));
  std::vector<std::uint32_t> out(static_cast<std::size_t>(output.width * output.height));
  scaler.scale(src.data(), out.data(), output.width);
  for (int y = 0; y < output.height; ++y)
    for (int x = 0; x < output.width; ++x)
      ASSERT_EQ(out[static_cast<std::size_t>(y * output.width + x)],
                src[static_cast<std::size_t>((y / 2) * source.width + x / 2)])
          << x << "," << y;
}

TEST(LiveSharpScaler, AspectCorrectedPictureKeepsEveryPixelCentreUnmixed) {
  // 320 x 200 at 4:3 in 960 x 720: columns are exact, rows stretched 3.6 times. The output row
  // through the middle of each source row shows that row's pixels exactly.
  const PictureSize source{320, 200}, output{960, 720};
  const auto src = numberedPixels(source);
  SharpScaler scaler(source, output, planScaling(source, output, false));
  std::vector<std::uint32_t> out(static_cast<std::size_t>(output.width * output.height) + 50, 7);
  scaler.scale(src.data(), out.data(), output.width);
  for (int sy = 0; sy < 200; ++sy) {
    const int y = (2 * sy + 1) * 720 / 400;
    for (int x = 0; x < output.width; ++x)
      ASSERT_EQ(out[static_cast<std::size_t>(y * output.width + x)],
                src[static_cast<std::size_t>(sy * source.width + x / 3)])
          << x << "," << y;
  }
  EXPECT_EQ(out.back(), 7u);  // nothing written past the picture
}

TEST(LiveSharpScaler, WritesRowsAtTheGivenPitchOnly) {
  const PictureSize source{4, 2}, output{8, 4};
  const auto src = numberedPixels(source);
  SharpScaler scaler(source, output, planScaling(source, output, false));
  std::vector<std::uint32_t> out(12 * 4, 0xDEADu);
  scaler.scale(src.data(), out.data(), 12);
  for (int y = 0; y < 4; ++y)
    for (int x = 8; x < 12; ++x) EXPECT_EQ(out[static_cast<std::size_t>(y * 12 + x)], 0xDEADu);
}

TEST(LiveSourcePicture, MatchesTheSharedRefreshImageInBothModes) {
  // A run of the test pattern: its refreshes in text mode (start screen) and graphics mode.
  testing::TestRun t(makeTestPatternPayload(), {testing::seconds(2)});
  t.go();
  bool sawText = false, sawGraphics = false;
  for (const auto& r : t.host.refreshes) {
    const bool text = r.mode == hw::VideoMode::Text;
    if ((text && sawText) || (!text && sawGraphics)) continue;
    (text ? sawText : sawGraphics) = true;
    hw::RefreshView v;
    v.mode = r.mode;
    v.blank = r.blank;
    v.dac = r.dac;
    if (text) {
      v.textScreen = std::span(r.frame).first(4000);
      v.fontPlane = std::span(r.frame).subspan(4000);
    } else {
      v.frameBuffer = r.frame;
    }
    media::RgbImage expected, scratch;
    media::refreshToRgb(v, expected);
    SourcePicture picture;
    toSourcePicture(v, picture, scratch);
    ASSERT_EQ(picture.size, (PictureSize{expected.width, expected.height}));
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
      ASSERT_EQ(picture.pixels[i],
                packRgb(expected.rgb[3 * i], expected.rgb[3 * i + 1], expected.rgb[3 * i + 2]))
          << i;
  }
  EXPECT_TRUE(sawText);
  EXPECT_TRUE(sawGraphics);
}

}  // namespace
}  // namespace intro::live
