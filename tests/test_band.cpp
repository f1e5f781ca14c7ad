// The scroll band: its step, its bounce and its composition over the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame/animation_frame.h"
#include "hw/timing.h"
#include "recording_host.h"
#include "scroller/band.h"
#include "scroller/glyphs.h"
#include "test_script_support.h"

namespace intro {
namespace {

using testing::bareShow;
using testing::BareShow;

constexpr char kFullBlock = '\xDB';

std::uint8_t bandPixel(const BareShow& show, int row, int column) {
  return show.image.u8(payload::field::ScrollBand, payload::kBandWidth * row + column);
}

// "[Ts step]" and then solid glyphs of the colours 1, 2, 3, ... in turn.
std::string numberedBlocks(int step, int count) {
  std::string s = "[Ts " + std::to_string(step) + "]";
  for (int i = 1; i <= count; ++i) s += "[Tc " + std::to_string(i) + "]" + kFullBlock;
  return s + "[END]";
}

struct StepCase {
  int tsArgument;
  int framesPerGlyph;
  int firstColumnAfterEntry;
};

class BandSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(BandSteps, TakeAGlyphEveryFewFramesAndGlyphsAbut) {
  const StepCase& c = GetParam();
  auto show = bareShow(numberedBlocks(c.tsArgument, 60));
  scroller::initFont(show->ctx);
  constexpr int kRow = 16;  // inside every font's glyph rows
  std::vector<int> entryFrames;
  for (int frame = 1; frame <= 40 * c.framesPerGlyph; ++frame) {
    const std::uint16_t before = show->image.u16(payload::field::textPos);
    scroller::bandStep(show->ctx);
    if (show->image.u16(payload::field::textPos) == before) continue;
    entryFrames.push_back(frame);
    const int glyph = static_cast<int>(entryFrames.size());  // its colour
    // The step of the frame in which the Ts command was read is already the new one.
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(bandPixel(*show, kRow, c.firstColumnAfterEntry + x), glyph) << frame;
  }
  ASSERT_EQ(entryFrames.size(), 40u);
  for (std::size_t i = 0; i < entryFrames.size(); ++i)
    EXPECT_EQ(entryFrames[i], 1 + c.framesPerGlyph * static_cast<int>(i)) << i;
  // At the end of the frame before the next glyph enters, the glyphs stand in columns of 8 from
  // 312 to 319 leftwards, each in its own colour, without gap or overlap.
  const int newest = static_cast<int>(entryFrames.size());
  for (int x = 0; x < 320; ++x) {
    const int expected = std::max(0, newest - (319 - x) / 8);
    ASSERT_EQ(bandPixel(*show, kRow, x), expected) << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BandSteps,
                         ::testing::Values(StepCase{0, 4, 318}, StepCase{1, 2, 316},
                                           StepCase{2, 1, 312}));

TEST(Band, TheEndMarkerGivesASpaceAndIsCounted) {
  auto show = bareShow("[Tc 5][END]");
  scroller::initFont(show->ctx);
  // A font whose space is solid shows the space that the end marker draws.
  std::vector<std::uint8_t> font(4096, 0);
  std::fill_n(font.begin() + 16 * 32, 16, 0xFF);
  payload::setBankFont(show->image, 0, font);
  show->image.setU16(payload::field::fontSources, 0, 3);
  show->image.setU8(payload::field::fontNumber, 3);
  scroller::initFont(show->ctx);
  for (int frame = 0; frame < 6; ++frame) scroller::bandStep(show->ctx);
  EXPECT_EQ(show->scriptEnds.count, 3u);
  EXPECT_EQ(show->image.u16(payload::field::textPos), 0xFFFF);
  EXPECT_EQ(bandPixel(*show, 16, 316), 5);
}

TEST(Band, TheStoredStateTakesAGlyphInTheFirstFrame) {
  auto show = bareShow("A[END]");
  scroller::initFont(show->ctx);
  scroller::bandStep(show->ctx);
  EXPECT_EQ(show->image.u16(payload::field::textPos), 0);
  EXPECT_EQ(show->image.u16(payload::field::scrolledSinceGlyph), 4);
}

struct BounceCase {
  std::uint16_t row, top, bottom;
  std::uint8_t mode;
  std::vector<int> rows;  // bandRow after each step
};

class Bounce : public ::testing::TestWithParam<BounceCase> {};

TEST_P(Bounce, MovesOneRowAFrameAndTurnsOneRowShortOfEachLimit) {
  const BounceCase& c = GetParam();
  auto show = bareShow();
  show->image.setU16(payload::field::bandRow, c.row);
  show->image.setU16(payload::field::bandTop, c.top);
  show->image.setU16(payload::field::bandBottom, c.bottom);
  show->image.setU8(payload::field::bounceMode, c.mode);
  std::vector<int> rows;
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    scroller::bounceStep(show->ctx);
    rows.push_back(show->image.u16(payload::field::bandRow));
  }
  EXPECT_EQ(rows, c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Bounce,
    ::testing::Values(BounceCase{162, 0, 165, 0, {163, 164, 164, 163, 162}},
                      BounceCase{3, 0, 165, 1, {2, 1, 1, 2, 3}},
                      BounceCase{80, 0, 165, 4, {80, 80}},          // still
                      BounceCase{80, 0, 165, 0, {81, 82, 83}},      // Tw 0 from row 80
                      BounceCase{80, 0, 165, 9, {79, 78}},          // any other value is up
                      BounceCase{11, 10, 12, 0, {11, 11, 11, 11}},  // one row between
                      BounceCase{11, 11, 11, 1, {11, 11, 11}},      // none between
                      BounceCase{150, 0, 100, 1, {149, 148}},       // outside: towards the range
                      BounceCase{150, 0, 100, 0, {150, 149, 148}}));

// A picture of colour 1 with a column of colour 50 from x = 100 to 119, shown in graphics mode.
std::unique_ptr<BareShow> pictureShow(const std::string& script) {
  auto show = bareShow(script);
  auto pixels = show->image.picturePixels();
  for (int y = 0; y < payload::kScreenHeight; ++y)
    for (int x = 0; x < payload::kScreenWidth; ++x)
      pixels[payload::kScreenWidth * y + x] = x >= 100 && x < 120 ? 50 : 1;
  show->pc.setVideoMode(0x13);
  scroller::initFont(show->ctx);
  return show;
}

void runFrames(BareShow& show, int n) {
  for (int i = 0; i < n; ++i) frame::runFrame(show.ctx);
}

// The screen rows in which colour c appears.
std::vector<int> rowsWithColour(const BareShow& show, std::uint8_t c) {
  std::vector<int> rows;
  const auto frame = show.pc.frameBuffer();
  for (int y = 0; y < payload::kScreenHeight; ++y)
    if (std::find(frame.begin() + payload::kScreenWidth * y,
                  frame.begin() + payload::kScreenWidth * (y + 1),
                  c) != frame.begin() + payload::kScreenWidth * (y + 1))
      rows.push_back(y);
  return rows;
}

std::vector<int> range(int first, int last) {
  std::vector<int> v;
  for (int i = first; i <= last; ++i) v.push_back(i);
  return v;
}

TEST(Band, BouncingBandShowsTheTurningRowsForTwoFramesAndLeavesNoTrail) {
  // Double-height 8x16 glyphs fill band rows 1 to 32; colour 9 text on a picture of colour 1.
  std::string script = "[Ts 2][Tf 2][Td 1][Tc 9]";
  script += std::string(40, kFullBlock) + "[END]";
  auto show = pictureShow(script);
  show->image.setU16(payload::field::bandRow, 100);
  show->image.setU8(payload::field::bounceMode, 0);  // down
  runFrames(*show, 45);                              // the band is full of text from column 0 on
  std::vector<int> seen;
  for (int frame = 0; frame < 300; ++frame) {
    frame::runFrame(show->ctx);
    const std::vector<int> rows = rowsWithColour(*show, 9);
    ASSERT_FALSE(rows.empty()) << frame;
    // The text covers the band's rows 1 to 32 and nothing else: no trail above or below.
    ASSERT_EQ(rows, range(rows.front(), rows.front() + 31)) << frame;
    seen.push_back(rows.front() - 1);  // the band's row 0
  }
  // With the limits 0 and 165 the band runs between rows 1 and 164 and stays two frames at each.
  const auto at = [&](int row) { return std::count(seen.begin(), seen.end(), row); };
  EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 164);
  EXPECT_EQ(*std::min_element(seen.begin(), seen.end()), 1);
  EXPECT_EQ(at(164), 2);
  EXPECT_EQ(at(1), 2);
  const auto turn = std::find(seen.begin(), seen.end(), 164);
  ASSERT_NE(turn, seen.end());
  EXPECT_EQ(*(turn + 1), 164);
  EXPECT_EQ(*(turn + 2), 163);
}

TEST(Band, MaskedPictureColoursShowThroughTheText) {
  std::string script = "[Ts 2][Tc 9][Tm 50,277,277,277,277,277,277,277]";
  auto show = pictureShow(script + std::string(50, kFullBlock) + "[END]");
  runFrames(*show, 45);
  const int y = 80 + 16;  // a text row
  const auto frame = show->pc.frameBuffer();
  for (int x = 0; x < 319; ++x)
    ASSERT_EQ(frame[payload::kScreenWidth * y + x], x >= 100 && x < 120 ? 50 : 9) << x;
  // With every entry 256 or more the text covers the picture wherever it has pixels.
  for (int e = 0; e < 8; ++e)
    show->image.setU16(payload::field::maskColours, static_cast<std::uint16_t>(256 + e), e);
  runFrames(*show, 1);
  for (int x = 0; x < 319; ++x) ASSERT_EQ(frame[payload::kScreenWidth * y + x], 9) << x;
}

TEST(Band, IsMaskedComparesTheColourWidenedToSixteenBits) {
  auto show = bareShow();
  EXPECT_FALSE(scroller::isMasked(show->ctx, 21));  // 277 is 21 in its low byte
  show->image.setU16(payload::field::maskColours, 21, 0);
  EXPECT_TRUE(scroller::isMasked(show->ctx, 21));
  show->image.setU16(payload::field::maskColours, 0, 7);
  EXPECT_TRUE(scroller::isMasked(show->ctx, 0));
  EXPECT_FALSE(scroller::isMasked(show->ctx, 255));
}

struct ColumnsCase {
  std::uint16_t left, right;
  int firstText, lastText;  // screen columns that show text; firstText > lastText: none
};

class BandColumns : public ::testing::TestWithParam<ColumnsCase> {};

TEST_P(BandColumns, OnlyColumnsFromLeftUpToRightShowText) {
  const ColumnsCase& c = GetParam();
  auto show = pictureShow("[Ts 2][Tc 9]" + std::string(45, kFullBlock) + "[END]");
  show->image.setU16(payload::field::bandLeft, c.left);
  show->image.setU16(payload::field::bandRight, c.right);
  runFrames(*show, 45);
  const int y = 80 + 16;
  const auto frame = show->pc.frameBuffer();
  for (int x = 0; x < payload::kScreenWidth; ++x) {
    const bool text = x >= c.firstText && x <= c.lastText;
    ASSERT_EQ(frame[payload::kScreenWidth * y + x] == 9, text) << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BandColumns,
                         ::testing::Values(ColumnsCase{0, 319, 0, 318},  // as shipped
                                           ColumnsCase{0, 320, 0, 319},
                                           ColumnsCase{0, 65535, 0, 319},  // cut at 320
                                           ColumnsCase{200, 100, 1, 0},    // reversed: none
                                           ColumnsCase{150, 150, 1, 0},    // empty
                                           ColumnsCase{5, 10, 5, 9}));

TEST(Band, NewLimitsTakeEffectInTheNextComposition) {
  auto show = pictureShow("[Ts 2][Tc 9]" + std::string(45, kFullBlock) + "[END]");
  runFrames(*show, 45);
  show->image.setU16(payload::field::bandLeft, 200);
  scroller::composeBand(show->ctx);
  const int y = 80 + 16;
  EXPECT_EQ(show->pc.frameBuffer()[payload::kScreenWidth * y + 199], 1);
  EXPECT_EQ(show->pc.frameBuffer()[payload::kScreenWidth * y + 200], 9);
}

TEST(Band, TransparentBandPixelsNeverCoverThePicture) {
  auto show = pictureShow("[Ts 2][Tc 9]" + std::string(45, ' ') + "[END]");
  runFrames(*show, 45);
  for (int y = 0; y < payload::kScreenHeight; ++y)
    for (int x = 0; x < payload::kScreenWidth; ++x)
      ASSERT_EQ(show->pc.frameBuffer()[payload::kScreenWidth * y + x],
                y >= 80 && (y < 114 || (y == 114 && x < 272))
                    ? show->image.picturePixels()[payload::kScreenWidth * y + x]
                    : 0)
          << x << "," << y;
}

struct WindowCase {
  std::uint16_t bandRow;
  std::size_t first;  // frame bytes first .. first + 11,151 are written
};

class Window : public ::testing::TestWithParam<WindowCase> {};

TEST_P(Window, CoversThirtyFourRowsAndTheStartOfTheNext) {
  const WindowCase& c = GetParam();
  auto show = bareShow();
  auto pixels = show->image.picturePixels();
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>(1 + i % 200);
  auto frame = show->pc.frameBuffer();
  std::fill(frame.begin(), frame.end(), 0xEE);
  show->image.setU16(payload::field::bandRow, c.bandRow);
  scroller::composeBand(show->ctx);
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const bool inside = i >= c.first && i < c.first + payload::kWorkBufferSize;
    ASSERT_EQ(frame[i], inside ? pixels[i] : 0xEE) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Window,
                         ::testing::Values(WindowCase{80, 25600}, WindowCase{0, 0},
                                           WindowCase{165, 52800},
                                           // Beyond 165: composed at 165.
                                           WindowCase{166, 52800}, WindowCase{0xFFFF, 52800}));

TEST(Band, TheBandWorkIsChargedBeforeTheRetraceWaitAndTheCopyAfterIt) {
  auto show = bareShow();
  show->pc.advanceTo(100 * hw::kNanosPerMicro);  // past the first retrace pulse
  scroller::composeBand(show->ctx);
  EXPECT_EQ(show->pc.now(), hw::refreshStart_ns(1) + 11152 * hw::kDisplayByteCost_ns);
}

TEST(Band, ValuesBeyondTheirLimitsKeepTheBandsEdgesBlank) {
  struct Case {
    std::uint16_t step, moveWords;
  };
  for (const Case& c : {Case{0, 164}, Case{400, 0}, Case{2, 60000}, Case{4, 2}, Case{327, 1}}) {
    auto show = pictureShow("[Td 1][Tc 9]" + std::string(40, kFullBlock) + "[END]");
    for (int frame = 0; frame < 30; ++frame) {
      show->image.setU16(payload::field::scrollStep, c.step);
      show->image.setU16(payload::field::moveWords, c.moveWords);
      frame::runFrame(show->ctx);
    }
    for (int x = 0; x < payload::kBandWidth; ++x) {
      ASSERT_EQ(bandPixel(*show, 0, x), 0) << c.step << " " << c.moveWords;
      ASSERT_EQ(bandPixel(*show, 33, x), 0) << c.step << " " << c.moveWords;
    }
  }
}

TEST(Band, ExitByFadeKeepsTheTextMovingWhileThePaletteDarkens) {
  payload::PayloadImage p = payload::makeTestPatternPayload();
  payload::setEffects(p, 0, 0, 10);
  std::string script = "[Tc 200]";
  for (int i = 0; i < 40; ++i) script += kFullBlock + std::string(" ");
  payload::setScript(p, script + "[END]");
  testing::TestRun t(p, {testing::seconds(2)});
  ASSERT_TRUE(t.go().completed);
  const auto& refreshes = t.host.refreshes;
  const hw::Nanos read = t.host.keys.back().t_ns;
  std::vector<const testing::RecordedRefresh*> fade;
  for (const auto& r : refreshes)
    if (r.start_ns > read && r.mode == hw::VideoMode::Graphics) fade.push_back(&r);
  ASSERT_GT(fade.size(), 100u);
  // The text moves: the band's rows change from one frame (two refreshes) to the next.
  const auto bandRows = [](const testing::RecordedRefresh& r) {
    return std::vector<std::uint8_t>(r.frame.begin() + 96 * payload::kScreenWidth,
                                     r.frame.begin() + 97 * payload::kScreenWidth);
  };
  int changes = 0;
  for (std::size_t i = 2; i < fade.size(); ++i)
    changes += bandRows(*fade[i]) != bandRows(*fade[i - 2]);
  EXPECT_GT(changes, 50);
  // while the colours go down to black.
  const auto brightness = [](const testing::RecordedRefresh& r) {
    int sum = 0;
    for (auto v : r.dac) sum += v;
    return sum;
  };
  for (std::size_t i = 1; i < fade.size(); ++i)
    ASSERT_LE(brightness(*fade[i]), brightness(*fade[i - 1])) << i;
  EXPECT_GT(brightness(*fade.front()), 0);
  EXPECT_EQ(brightness(*fade.back()), 0);
}

}  // namespace
}  // namespace intro
