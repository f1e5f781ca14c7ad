// The start effects on the text screen: the fade of all 256 colours, the slides of the character
// patterns through the work buffer, their pacing, and how the text screen shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "driver/intro_driver.h"
#include "effects/effect_tables.h"
#include "effects/start_effects.h"
#include "hw/bios_fonts.h"
#include "media/refresh_image.h"
#include "payload/payload_builder.h"
#include "recording_host.h"

namespace intro {
namespace {

using testing::RecordedRefresh;
using testing::RecordingHost;

// The virtual PC as the program finds it: colour text mode, the DOS prompt, the standard font.
struct TextBench {
  explicit TextBench(const hw::TextScreenBytes& screen = hw::makeDosPromptScreen("INTRO")) {
    std::copy(screen.begin(), screen.end(), pc.textScreen().begin());
  }
  void run(int effect) {
    host.refreshes.clear();
    effects::kStartEffects[static_cast<std::size_t>(effect)].operation(ctx);
  }
  // The character generator as a refresh showed it.
  static std::span<const std::uint8_t> plane(const RecordedRefresh& r) {
    return std::span<const std::uint8_t>(r.frame).subspan(hw::VirtualPC::kTextScreenBytes);
  }
  RecordingHost host;
  hw::VirtualPC pc{host};
  payload::PayloadImage image = payload::makeShippedPayload();
  context::ShowContext ctx{image, pc};
};

bool allZero(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t v) { return v == 0; });
}

TEST(StartEffectNone, ChangesNothingAndTakesNoTime) {
  TextBench b;
  const auto dac = b.pc.dac();
  const std::vector<std::uint8_t> text(b.pc.textScreen().begin(), b.pc.textScreen().end());
  const std::vector<std::uint8_t> plane(b.pc.fontPlane().begin(), b.pc.fontPlane().end());
  b.run(0);
  EXPECT_EQ(b.pc.now(), 0);
  EXPECT_EQ(b.pc.dac(), dac);
  EXPECT_TRUE(std::equal(text.begin(), text.end(), b.pc.textScreen().begin()));
  EXPECT_TRUE(std::equal(plane.begin(), plane.end(), b.pc.fontPlane().begin()));
}

TEST(StartEffectNone, TheShowGoesStraightToTheGraphicsMode) {
  payload::PayloadImage p = payload::makeTestPatternPayload();
  payload::setEffects(p, 0, 0, 0);
  testing::TestRun t(p, {testing::seconds(1)});
  ASSERT_TRUE(t.go().completed);
  // Refresh 0 already falls inside the mode set; text comes back only with the set to mode 3 at
  // the end, whose refreshes are blank.
  ASSERT_FALSE(t.host.refreshes.empty());
  EXPECT_EQ(t.host.refreshes[0].mode, hw::VideoMode::Graphics);
  bool textAgain = false;
  for (const RecordedRefresh& r : t.host.refreshes) {
    if (r.mode == hw::VideoMode::Text) textAgain = true;
    if (textAgain) {
      EXPECT_EQ(r.mode, hw::VideoMode::Text) << r.n;
      EXPECT_TRUE(r.blank) << r.n;
    }
  }
}

TEST(FadeTextToBlack, EveryComponentFallsOneUnitARefreshAndAllSixtyFourStepsWait) {
  TextBench b;
  // All 256 colours take part; the brightest component is 42.
  std::array<std::uint8_t, 768> start{};
  for (std::size_t i = 0; i < start.size(); ++i) start[i] = static_cast<std::uint8_t>(i * 7 % 43);
  b.pc.setDacRange(0, 256, start);
  auto work = b.image.span(payload::field::paletteWork);
  std::fill(work.begin(), work.end(), 33);
  b.run(1);
  // Refresh k shows the colours after k steps: black from refresh 42 on, and the remaining 22
  // steps still wait for a refresh each.
  ASSERT_EQ(b.host.refreshes.size(), 64u);
  for (std::size_t k = 0; k < b.host.refreshes.size(); ++k) {
    const RecordedRefresh& r = b.host.refreshes[k];
    EXPECT_EQ(r.mode, hw::VideoMode::Text);
    for (std::size_t i = 0; i < 768; ++i)
      ASSERT_EQ(r.dac[i], std::max<int>(start[i] - static_cast<int>(k), 0)) << "refresh " << k;
  }
  EXPECT_TRUE(allZero(b.pc.dac()));
  EXPECT_TRUE(allZero(work));
  // The text and the character patterns are not touched.
  const auto prompt = hw::makeDosPromptScreen("INTRO");
  EXPECT_TRUE(std::equal(prompt.begin(), prompt.end(), b.pc.textScreen().begin()));
}

// Effect, and the values that a pattern byte of 0x81 takes one after the other.
struct SlideCase {
  int effect;
  std::vector<std::uint8_t> values;
};
const SlideCase kSlides[] = {
    {2, {0x81, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01, 0x00}},
    {3, {0x81, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x00}},
};

std::uint8_t shifted(std::uint8_t v, int effect, int n) {
  return static_cast<std::uint8_t>(effect == 2 ? v >> n : v << n);
}

// How far a refresh shows the slide: the plane is written back glyph by glyph, so a refresh that
// falls inside a write shows glyphs 0 to newGlyphs - 1 moved once more than the others.
struct SlideShown {
  int steps = -1;  // the steps whose write had ended; -1 when the plane fits no such state
  std::size_t newGlyphs = 0;
};
SlideShown slideShown(std::span<const std::uint8_t> plane,
                      const std::array<std::uint8_t, 8192>& original, int effect) {
  auto glyphIs = [&](std::size_t g, int n) {
    for (std::size_t i = 32 * g; i < 32 * g + 32; ++i)
      if (plane[i] != shifted(original[i], effect, n)) return false;
    return true;
  };
  for (int n = 0; n <= 8; ++n) {
    std::size_t k = 0;
    while (n < 8 && k < 256 && glyphIs(k, n + 1)) ++k;
    // Glyphs that look the same either way (the blanks) belong to the old part.
    while (k > 0 && glyphIs(k - 1, n)) --k;
    bool rest = true;
    for (std::size_t g = k; g < 256 && rest; ++g) rest = glyphIs(g, n);
    if (rest) return k == 256 ? SlideShown{n + 1, 0} : SlideShown{n, k};
  }
  return {};
}

TEST(SlideCharacters, EachStepShiftsEveryPatternByOnePixelAfterItsPause) {
  constexpr std::size_t kProbe = 32 * 'A' + 3;  // row 3 of the glyph A
  for (const SlideCase& c : kSlides) {
    TextBench b;
    std::array<std::uint8_t, 8192> original{};
    std::copy(b.pc.fontPlane().begin(), b.pc.fontPlane().end(), original.begin());
    original[kProbe] = 0x81;
    original[32 * 200 + 31] = 0xFF;  // the rows below the character height shift as well
    b.pc.writeFontPlane(original);
    auto work = b.image.span(payload::field::WorkBuffer);
    std::fill(work.begin(), work.end(), 0xAA);
    const std::uint32_t ticksBefore = b.pc.readTicks();
    b.run(c.effect);

    // Every refresh shows the patterns moved n pixels, n never going back, or step n + 1's write
    // under way; a step's write begins only after its pause: two changes of the tick count.
    std::vector<std::uint8_t> probe;
    int shown = 0;
    for (const RecordedRefresh& r : b.host.refreshes) {
      const auto plane = TextBench::plane(r);
      const SlideShown at = slideShown(plane, original, c.effect);
      ASSERT_GE(at.steps, shown) << "effect " << c.effect << " refresh " << r.n;
      shown = at.steps;
      const int begun = at.steps + (at.newGlyphs > 0 ? 1 : 0);
      EXPECT_GE(r.end_ns, hw::tickTime_ns(static_cast<std::int64_t>(ticksBefore) + 2 * begun));
      EXPECT_TRUE(allZero(plane.subspan(32 * ' ', 32)));  // the space never changes
      if (probe.empty() || probe.back() != plane[kProbe]) probe.push_back(plane[kProbe]);
    }
    probe.push_back(b.pc.fontPlane()[kProbe]);  // the last step's write ends the effect
    EXPECT_EQ(probe, c.values) << "effect " << c.effect;
    EXPECT_TRUE(allZero(b.pc.fontPlane()));
    EXPECT_EQ(b.pc.readTicks() - ticksBefore, 16u);  // eight pauses of two tick changes
    // The work buffer holds the last (all zero) patterns; its bytes past the plane are untouched.
    EXPECT_TRUE(allZero(work.first(8192)));
    EXPECT_TRUE(
        std::all_of(work.begin() + 8192, work.end(), [](std::uint8_t v) { return v == 0xAA; }));
    const auto prompt = hw::makeDosPromptScreen("INTRO");
    EXPECT_TRUE(std::equal(prompt.begin(), prompt.end(), b.pc.textScreen().begin()));
  }
}

TEST(StartEffects, AWholeShowsTextRefreshesChangeAsTheEffectRuns) {
  struct Case {
    int effect;
    std::size_t textRefreshes;  // 0: not pinned
    std::size_t distinctScreens;
  };
  // The fade shows 64 refreshes, each darker; a slide shows its patterns moved 0 to 7 pixels (the
  // eighth, blank step is written just before the mode switch), and the refreshes that begin
  // while steps 4 and 7 write the patterns back (2.9 ms and 1.5 ms into the writes) show those
  // steps part done: ten screens.
  for (const Case& c : {Case{1, 64, 64}, Case{2, 0, 10}, Case{3, 0, 10}}) {
    payload::PayloadImage p = payload::makeTestPatternPayload();
    payload::setEffects(p, static_cast<std::uint8_t>(c.effect), 0, 0);
    testing::TestRun t(p, {testing::seconds(2)});
    ASSERT_TRUE(t.go().completed);
    std::vector<const RecordedRefresh*> text;
    for (const RecordedRefresh& r : t.host.refreshes) {
      if (r.mode != hw::VideoMode::Text) break;
      text.push_back(&r);
    }
    if (c.textRefreshes != 0) {
      EXPECT_EQ(text.size(), c.textRefreshes) << "effect " << c.effect;
    }
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
      distinct +=
          i == 0 || text[i]->frame != text[i - 1]->frame || text[i]->dac != text[i - 1]->dac;
    EXPECT_EQ(distinct, c.distinctScreens) << "effect " << c.effect;
  }
}

// The characters of row `row` of a text screen.
std::string rowText(const hw::TextScreenBytes& screen, int row) {
  std::string text;
  for (int col = 0; col < 80; ++col)
    text += static_cast<char>(screen[static_cast<std::size_t>(2 * (80 * row + col))]);
  return text;
}

TEST(DosPromptScreen, ShowsTheCommandOnThePromptLineAndWrapsOrScrollsALongOne) {
  const auto screen = hw::makeDosPromptScreen("INTRO SHOW1.EXE");
  EXPECT_EQ(rowText(screen, 12).substr(0, 25), "C:\\SHOWS>INTRO SHOW1.EXE ");
  for (std::size_t i = 1; i < screen.size(); i += 2) ASSERT_EQ(screen[i], 0x07);

  const std::string longName(100, 'X');
  const auto wrapped = hw::makeDosPromptScreen("INTRO " + longName);
  EXPECT_EQ(rowText(wrapped, 12), "C:\\SHOWS>INTRO " + longName.substr(0, 65));
  EXPECT_EQ(rowText(wrapped, 13), longName.substr(65) + std::string(45, ' '));

  // A prompt line of 2,001 characters needs 26 rows: the screen has scrolled and shows its end.
  const std::string huge(1991, 'Y');
  const auto scrolled = hw::makeDosPromptScreen(huge + "Z");
  EXPECT_EQ(rowText(scrolled, 24), "Z" + std::string(79, ' '));
  EXPECT_EQ(rowText(scrolled, 0), std::string(80, 'Y'));
}

// How the text screen shows what the effects do: 720 x 400, 9 x 16 cells, colours through the
// attribute mapping and the DAC.
media::RgbImage shown(const RecordedRefresh& r) {
  hw::RefreshView v;
  v.mode = r.mode;
  v.textScreen = std::span<const std::uint8_t>(r.frame).first(hw::VirtualPC::kTextScreenBytes);
  v.fontPlane = TextBench::plane(r);
  v.dac = r.dac;
  media::RgbImage out;
  media::refreshToRgb(v, out);
  return out;
}

// Whether the dot (x, y) of cell (row, col) is lit in colour rgb.
bool dotIs(const media::RgbImage& img, int row, int col, int x, int y, const std::uint8_t* rgb) {
  const std::size_t p = 3 * static_cast<std::size_t>((16 * row + y) * 720 + 9 * col + x);
  return std::equal(rgb, rgb + 3, img.rgb.begin() + static_cast<std::ptrdiff_t>(p));
}

// A glyph row of the 8x16 font that is all set (the horizontal line 0xC4 has one).
int fullRow(std::uint8_t ch) {
  for (int y = 0; y < 16; ++y)
    if (hw::biosFont8x16()[16u * ch + static_cast<unsigned>(y)] == 0xFF) return y;
  return -1;
}

TEST(TextScreenDisplay, ASlideMovesTheGlyphsInsideTheirCellsAndTheNinthDotFollowsLineGraphics) {
  // The top left cell holds a horizontal line (0xC4, a line-graphics code whose ninth dot repeats
  // the eighth), white on blue.
  hw::TextScreenBytes screen = hw::makeDosPromptScreen("INTRO");
  screen[0] = 0xC4;
  screen[1] = 0x1F;
  const int y = fullRow(0xC4);
  ASSERT_GE(y, 0);
  const std::uint8_t white[3] = {255, 255, 255}, blue[3] = {0, 0, 170};
  struct Case {
    int effect;
    bool leftDot, ninthDot;  // after the first step
  };
  for (const Case& c : {Case{2, false, true}, Case{3, true, false}}) {
    TextBench b(screen);
    b.run(c.effect);
    const media::RgbImage before = shown(b.host.refreshes.front());
    ASSERT_EQ(before.width, 720);
    ASSERT_EQ(before.height, 400);
    for (int x = 0; x < 9; ++x) EXPECT_TRUE(dotIs(before, 0, 0, x, y, white)) << x;
    // The first refresh after step 1's write.
    const auto after = std::find_if(
        b.host.refreshes.begin(), b.host.refreshes.end(),
        [&](const RecordedRefresh& r) { return TextBench::plane(r)[32 * 0xC4 + y] != 0xFF; });
    ASSERT_NE(after, b.host.refreshes.end());
    const media::RgbImage moved = shown(*after);
    EXPECT_TRUE(dotIs(moved, 0, 0, 0, y, c.leftDot ? white : blue)) << c.effect;
    EXPECT_TRUE(dotIs(moved, 0, 0, 8, y, c.ninthDot ? white : blue)) << c.effect;
    for (int x = 1; x < 7; ++x) EXPECT_TRUE(dotIs(moved, 0, 0, x, y, white)) << x;
  }
}

TEST(TextScreenDisplay, TheFadeDarkensTheShownScreen) {
  TextBench b;
  b.run(1);
  const media::RgbImage first = shown(b.host.refreshes.front());
  const media::RgbImage middle = shown(b.host.refreshes[21]);
  // The prompt's light grey (text colour 7, DAC 42 of 63) after 21 steps: 21 of 63.
  const std::uint8_t grey[3] = {170, 170, 170}, darker[3] = {85, 85, 85};
  int lit = 0;
  for (int x = 0; x < 8; ++x)
    for (int yy = 0; yy < 16; ++yy)
      if (dotIs(first, 1, 0, x, yy, grey)) {
        ++lit;
        EXPECT_TRUE(dotIs(middle, 1, 0, x, yy, darker));
      }
  EXPECT_GT(lit, 0);  // the C of "C:\>" on row 1
}

}  // namespace
}  // namespace intro
