// The live window's picture: where it goes in the window, how it is scaled, and what the CPU
// scaler draws. No display is needed.
#include <gtest/gtest.h>

#include <algorithm>

#include "live/picture_layout.h"
#include "live/sharp_scaler.h"
#include "live/source_picture.h"
#include "live/window_placement.h"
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

TEST(LiveWindowPlacement, TheDefaultIsTheLargestWholeMultipleThatFitsWithItsFrame) {
  const FrameExtents none{}, titleBar{1, 1, 20, 1};
  struct Case {
    PictureSize usable;
    FrameExtents frame;
    bool aspect;
    int scale;
  };
  const Case cases[] = {
      {{1920, 1080}, none, true, 4},      // 1280 x 960
      {{1920, 1050}, titleBar, true, 4},  // 960 + 22 fits 1050
      {{3840, 2160}, none, true, 9},      // 2880 x 2160
      {{1920, 1080}, none, false, 5},     // 1600 x 1000
      {{1280, 800}, none, false, 4},      // 1280 x 800, just
      {{1280, 800}, titleBar, false, 3},  // with a title bar it no longer does
      {{640, 480}, kGuessedFrame, true, 1}, {{100, 100}, none, true, 1},  // never below 1
  };
  for (const Case& c : cases)
    EXPECT_EQ(largestFittingScale(c.usable, c.frame, c.aspect), c.scale)
        << c.usable.width << "x" << c.usable.height;
}

TEST(LiveWindowPlacement, ATooLargeScaleIsBroughtDownAndTheWindowCentred) {
  const PictureRect usable{0, 30, 1280, 770};  // a panel of 30 at the top
  const FrameExtents frame{2, 2, 24, 2};
  const WindowChoice c = chooseWindow(usable, frame, false, 50, std::nullopt);
  EXPECT_TRUE(c.broughtDown);
  EXPECT_EQ(c.scale, 3);
  EXPECT_EQ(c.window, (PictureRect{(1280 - 964) / 2 + 2, 30 + (770 - 626) / 2 + 24, 960, 600}));
  EXPECT_TRUE(framedInside(c.window, frame, usable));
  const WindowChoice fits = chooseWindow(usable, frame, false, 2, std::nullopt);
  EXPECT_FALSE(fits.broughtDown);
  EXPECT_EQ(fits.scale, 2);
}

TEST(LiveWindowPlacement, ARememberedWindowIsKeptWhileItLiesOnTheDesktop) {
  const PictureRect usable{0, 0, 1920, 1080};
  const FrameExtents frame{1, 1, 20, 1};
  const PictureRect remembered{100, 200, 700, 500};
  EXPECT_EQ(chooseWindow(usable, frame, true, 0, remembered).window, remembered);
  // --scale sets the size; the place stays while the window fits there.
  EXPECT_EQ(chooseWindow(usable, frame, true, 2, remembered).window,
            (PictureRect{100, 200, 640, 480}));
  // A place off the desktop (a screen that is gone): centred.
  const WindowChoice moved = chooseWindow(usable, frame, true, 0, PictureRect{2500, 10, 700, 500});
  EXPECT_EQ(moved.window, (PictureRect{(1920 - 702) / 2 + 1, (1080 - 521) / 2 + 20, 700, 500}));
  // A size larger than the desktop now: the default.
  const WindowChoice big = chooseWindow(usable, frame, true, 0, PictureRect{0, 20, 2000, 1500});
  EXPECT_EQ(big.scale, 4);
  EXPECT_TRUE(framedInside(big.window, frame, usable));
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

TEST(LiveSharpScaler, MixingRunsGivesWhatMixingEachPixelGives) {
  std::uint32_t seed = 99;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed;
  };
  for (int n : {0, 1, 3, 4, 5, 17, 64}) {
    std::vector<std::uint32_t> a(static_cast<std::size_t>(n)), b(a.size()), out(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      a[i] = next() & 0xFFFFFFu;
      b[i] = next() & 0xFFFFFFu;
    }
    if (n > 0) a[0] = 0xFFFFFFu, b[0] = 0xFFFFFFu;  // every channel at its top
    for (int weight : {0, 1, 77, 128, 255}) {
      mixRuns(a.data(), b.data(), out.data(), n, weight);
      for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(out[i], mixPixels(a[i], b[i], weight)) << n << " " << weight << " " << i;
    }
    // A weight of each pixel's own, 0 to 256.
    std::vector<std::uint16_t> lanes;
    for (std::size_t i = 0; i < a.size(); ++i)
      lanes.insert(lanes.end(), 4, static_cast<std::uint16_t>(i == 1 ? 256 : next() % 257));
    mixRunsEach(a.data(), b.data(), lanes.data(), out.data(), n);
    for (std::size_t i = 0; i < a.size(); ++i)
      ASSERT_EQ(out[i], mixPixels(a[i], b[i], lanes[4 * i])) << n << " each " << i;
  }
}

// A source picture whose neighbouring pixels all differ: index (x + 3 y) mod 256, each index
// its own colour.
SourcePicture patternPicture(PictureSize size) {
  SourcePicture p;
  p.size = size;
  p.indexes.resize(static_cast<std::size_t>(size.width * size.height));
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x)
      p.indexes[static_cast<std::size_t>(y * size.width + x)] =
          static_cast<std::uint8_t>(x + 3 * y);
  for (std::size_t i = 0; i < 256; ++i)
    p.colours[i] = static_cast<std::uint32_t>(0x010203u * i + 0x100000u);
  return p;
}

std::uint32_t colourAt(const SourcePicture& p, int x, int y) {
  return p.colours[p.indexes[static_cast<std::size_t>(y * p.size.width + x)]];
}

std::vector<std::uint32_t> drawnWhole(const SourcePicture& picture, PictureSize output,
                                      bool filtering = false) {
  SharpScaler scaler(picture.size, output, planScaling(picture.size, output, filtering));
  std::vector<std::uint32_t> out(static_cast<std::size_t>(output.width * output.height));
  scaler.draw(picture, out.data(), output.width);
  return out;
}

TEST(LiveSharpScaler, WholeMultiplesCopyEachPixelIntoItsBlock) {
  // Two to four times have stores of their own; five goes the general way.
  const PictureSize source{320, 200};
  const auto src = patternPicture(source);
  for (const int k : {2, 3, 4, 5}) {
    const PictureSize output{source.width * k, source.height * k};
    const auto out = drawnWhole(src, output);
    for (int y = 0; y < output.height; ++y)
      for (int x = 0; x < output.width; ++x)
        ASSERT_EQ(out[static_cast<std::size_t>(y * output.width + x)], colourAt(src, x / k, y / k))
            << k << " times: " << x << "," << y;
  }
}

TEST(LiveSharpScaler, EachOutputPixelMixesItsFourSourcePixelsByTheAxisTaps) {
  // Sizes that are no whole multiple across (full screen at 1920x1080, and others): every output
  // pixel is the mix of its row's two horizontal mixes, each made pixel by pixel here.
  const PictureSize source{320, 200};
  const auto src = patternPicture(source);
  for (const PictureSize output :
       {PictureSize{1440, 1080}, PictureSize{1000, 750}, PictureSize{487, 301}}) {
    const ScalingPlan plan = planScaling(source, output, false);
    ASSERT_EQ(plan.kind, ScalingKind::SharpLinear);
    const auto columns = scaleTaps(source.width, plan.prescaled.width / source.width, output.width);
    const auto rows =
        scaleTaps(source.height, plan.prescaled.height / source.height, output.height);
    const auto out = drawnWhole(src, output);
    for (int y = 0; y < output.height; ++y) {
      const ScaleTap& r = rows[static_cast<std::size_t>(y)];
      for (int x = 0; x < output.width; ++x) {
        const ScaleTap& c = columns[static_cast<std::size_t>(x)];
        auto across = [&](int sy) {
          return mixPixels(colourAt(src, c.first, sy), colourAt(src, c.second, sy), c.weight);
        };
        ASSERT_EQ(out[static_cast<std::size_t>(y * output.width + x)],
                  mixPixels(across(r.first), across(r.second), r.weight))
            << output.width << "x" << output.height << " at " << x << "," << y;
      }
    }
  }
}

TEST(LiveSharpScaler, AspectCorrectedPictureKeepsEveryPixelCentreUnmixed) {
  // 320 x 200 at 4:3 in 960 x 720: columns are exact, rows stretched 3.6 times. The output row
  // through the middle of each source row shows that row's pixels exactly.
  const PictureSize source{320, 200}, output{960, 720};
  const auto src = patternPicture(source);
  SharpScaler scaler(source, output, planScaling(source, output, false));
  std::vector<std::uint32_t> out(static_cast<std::size_t>(output.width * output.height) + 50, 7);
  scaler.draw(src, out.data(), output.width);
  for (int sy = 0; sy < 200; ++sy) {
    const int y = (2 * sy + 1) * 720 / 400;
    for (int x = 0; x < output.width; ++x)
      ASSERT_EQ(out[static_cast<std::size_t>(y * output.width + x)], colourAt(src, x / 3, sy))
          << x << "," << y;
  }
  EXPECT_EQ(out.back(), 7u);  // nothing written past the picture
}

TEST(LiveSharpScaler, WritesRowsAtTheGivenPitchOnly) {
  const PictureSize source{4, 2}, output{8, 4};
  const auto src = patternPicture(source);
  SharpScaler scaler(source, output, planScaling(source, output, false));
  std::vector<std::uint32_t> out(12 * 4, 0xDEADu);
  EXPECT_EQ(scaler.draw(src, out.data(), 12), (PictureRect{0, 0, 8, 4}));
  for (int y = 0; y < 4; ++y)
    for (int x = 8; x < 12; ++x) EXPECT_EQ(out[static_cast<std::size_t>(y * 12 + x)], 0xDEADu);
}

TEST(LiveSharpScaler, RefusesAPictureOfAnotherSize) {
  SharpScaler scaler({320, 200}, {640, 400}, planScaling({320, 200}, {640, 400}, false));
  std::vector<std::uint32_t> out(640 * 400, 5);
  EXPECT_EQ(scaler.draw(patternPicture({720, 400}), out.data(), 640), PictureRect{});
  EXPECT_EQ(out.front(), 5u);
}

struct IncrementalCase {
  PictureSize source, output;
  bool filtering;
};

// What is drawn after a refresh that changes some pixels and some colours is exactly what drawing
// the new picture whole gives, and the part reported drawn holds every output pixel that changed.
TEST(LiveSharpScaler, DrawsOnlyWhatChangedAndEndsAsAWholeDrawWould) {
  const IncrementalCase cases[] = {
      {{320, 200}, {960, 720}, false},    // default window: 3 x 3.6
      {{320, 200}, {1440, 1080}, false},  // full screen: 4.5 x 5.4
      {{320, 200}, {640, 400}, false},    // nearest
      {{320, 200}, {333, 251}, true},     // --filtering, odd size
      {{720, 400}, {960, 720}, false},    // text mode
      {{320, 200}, {200, 150}, false},    // smaller than the source
  };
  std::uint32_t seed = 12345;
  auto next = [&](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.output.width << "x" << c.output.height);
    SourcePicture picture = patternPicture(c.source);
    SharpScaler scaler(c.source, c.output, planScaling(c.source, c.output, c.filtering));
    std::vector<std::uint32_t> out(static_cast<std::size_t>(c.output.width * c.output.height));
    scaler.draw(picture, out.data(), c.output.width);
    for (int step = 0; step < 12; ++step) {
      const auto before = out;
      // Some pixels get other indexes (a few in a row, as the band's text does), some indexes
      // other colours (as cycling does); step 5 changes nothing.
      const int moves = step == 5 ? 0 : static_cast<int>(next(40));
      for (int m = 0; m < moves; ++m) {
        const auto at = next(static_cast<std::uint32_t>(picture.indexes.size()));
        for (std::size_t i = at; i < std::min<std::size_t>(at + 5, picture.indexes.size()); ++i)
          picture.indexes[i] = static_cast<std::uint8_t>(next(256));
      }
      const int recolours = step == 5 ? 0 : static_cast<int>(next(4));
      for (int k = 0; k < recolours; ++k) picture.colours[next(256)] = next(0x1000000u);

      const PictureRect drawn = scaler.draw(picture, out.data(), c.output.width);
      ASSERT_EQ(out, drawnWhole(picture, c.output, c.filtering)) << "step " << step;
      for (int y = 0; y < c.output.height; ++y)
        for (int x = 0; x < c.output.width; ++x) {
          const auto i = static_cast<std::size_t>(y * c.output.width + x);
          const bool inside = x >= drawn.x && x < drawn.x + drawn.width && y >= drawn.y &&
                              y < drawn.y + drawn.height;
          if (out[i] != before[i]) {
            ASSERT_TRUE(inside) << x << "," << y << " step " << step;
          }
        }
      if (step == 5) {
        EXPECT_EQ(drawn.height, 0);
      }
    }
  }
}

// Drawn a band of rows at a time into one small buffer (as on X11, where the window itself keeps
// the picture), each band's rectangle holds only the picture: copied into the window it gives
// what a whole draw gives; an area asked to be drawn again is drawn even when nothing changed.
TEST(LiveSharpScaler, BandsOfRowsGiveTheWholePictureAndRedrawWhatIsAsked) {
  const PictureSize source{320, 200}, output{1440, 1080};
  SourcePicture picture = patternPicture(source);
  SharpScaler scaler(source, output, planScaling(source, output, false));
  std::vector<std::uint32_t> window(static_cast<std::size_t>(output.width * output.height), 0);
  constexpr int kRows = 37;
  std::vector<std::uint32_t> band(static_cast<std::size_t>(output.width * kRows));
  auto drawInBands = [&] {
    ASSERT_TRUE(scaler.prepare(picture));
    for (int y0 = 0; y0 < output.height; y0 += kRows) {
      std::fill(band.begin(), band.end(), 0xDEADBEEFu);  // what the band held before
      const PictureRect r = scaler.drawRows(picture, band.data(), output.width, y0,
                                            std::min(output.height, y0 + kRows), true);
      if (r.height == 0) continue;
      ASSERT_GE(r.y, y0);
      ASSERT_LE(r.y + r.height, y0 + kRows);
      for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
          const std::uint32_t p = band[static_cast<std::size_t>((y - y0) * output.width + x)];
          ASSERT_NE(p, 0xDEADBEEFu) << x << "," << y;
          window[static_cast<std::size_t>(y * output.width + x)] = p;
        }
    }
  };
  drawInBands();
  EXPECT_EQ(window, drawnWhole(picture, output));
  for (int step = 0; step < 3; ++step) {
    picture.indexes[static_cast<std::size_t>(60 * 320 + 100 + step * 7)] ^= 0x55;
    picture.colours[static_cast<std::size_t>(3 + step)] ^= 0x00FF00;
    drawInBands();
    ASSERT_EQ(window, drawnWhole(picture, output)) << "step " << step;
  }
  // Nothing changed, but an area was drawn over (the overlay): it is drawn again.
  const PictureRect area{700, 500, 40, 20};
  for (int y = area.y; y < area.y + area.height; ++y)
    for (int x = area.x; x < area.x + area.width; ++x)
      window[static_cast<std::size_t>(y * output.width + x)] = 0;
  scaler.redraw(area);
  drawInBands();
  EXPECT_EQ(window, drawnWhole(picture, output));
}

TEST(LiveSourcePicture, MatchesTheSharedRefreshImageInBothModes) {
  // A run of the test pattern: its refreshes in text mode (start screen) and graphics mode.
  testing::TestRun t(payload::makeTestPatternPayload(), {testing::seconds(2)});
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
    media::RgbImage expected;
    media::refreshToRgb(v, expected);
    media::IndexedImage scratch;
    SourcePicture picture;
    toSourcePicture(v, picture, scratch);
    ASSERT_EQ(picture.size, (PictureSize{expected.width, expected.height}));
    std::vector<std::uint32_t> pixels;
    toPixels(picture, pixels);
    ASSERT_EQ(pixels.size(), expected.rgb.size() / 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
      ASSERT_EQ(pixels[i],
                packRgb(expected.rgb[3 * i], expected.rgb[3 * i + 1], expected.rgb[3 * i + 2]))
          << i;
    if (text) continue;
    // The window's own way in graphics mode: the refresh's frame bytes lent, not copied.
    std::vector<std::uint8_t> frame(r.frame.begin(), r.frame.end());
    ASSERT_TRUE(LentFrame::usable(frame, r.dac.size()));
    SourcePicture lentPicture;
    std::vector<std::uint32_t> lentPixels;
    {
      const LentFrame lent(frame, r.dac.data(), lentPicture);
      EXPECT_EQ(lentPicture.size, picture.size);
      toPixels(lentPicture, lentPixels);
    }
    EXPECT_EQ(lentPixels, pixels);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), r.frame.begin(), r.frame.end()))
        << "the frame bytes went back";
  }
  EXPECT_TRUE(sawText);
  EXPECT_TRUE(sawGraphics);
}

}  // namespace
}  // namespace intro::live
