// The script's commands: what each one writes, with its argument widths.
#include <gtest/gtest.h>

#include <string>

#include "hw/standard_palettes.h"
#include "hw/timing.h"
#include "recording_host.h"
#include "scroller/script_reader.h"
#include "test_script_support.h"

namespace intro {
namespace {

using testing::bareShow;
using testing::readGlyphs;

// Runs the commands in front of the first character of `script` + "A[END]".
std::unique_ptr<testing::BareShow> afterCommands(const std::string& script) {
  auto show = bareShow(script + "A[END]");
  EXPECT_EQ(readGlyphs(show->ctx, 1), "A") << script;
  return show;
}

struct StepCase {
  const char* arg;
  std::uint16_t step;
  std::uint16_t moveWords;
};

class ScrollStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(ScrollStep, TsGivesTheStepAndInitFontItsWordCount) {
  const StepCase& c = GetParam();
  auto show = afterCommands(std::string("[Ts ") + c.arg + "]");
  EXPECT_EQ(show->image.u16(payload::field::scrollStep), c.step) << c.arg;
  EXPECT_EQ(show->image.u16(payload::field::moveWords), c.moveWords) << c.arg;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollStep,
                         ::testing::Values(StepCase{"0", 2, 163}, StepCase{"1", 4, 162},
                                           StepCase{"2", 8, 160},  // 6 is replaced by 8
                                           StepCase{"3", 8, 160},
                                           // A word argument: 65535 + 1 wraps to a step of 0.
                                           StepCase{"65535", 0, 0}));

struct BounceCase {
  std::uint8_t before;
  const char* arg;
  std::uint8_t after;
};

class BounceCommand : public ::testing::TestWithParam<BounceCase> {};

TEST_P(BounceCommand, TwSetsOrSwapsTheMode) {
  const BounceCase& c = GetParam();
  auto show = bareShow(std::string("[Tw ") + c.arg + "]A[END]");
  show->image.setU8(payload::field::bounceMode, c.before);
  readGlyphs(show->ctx, 1);
  EXPECT_EQ(show->image.u8(payload::field::bounceMode), c.after) << int{c.before} << " " << c.arg;
}

INSTANTIATE_TEST_SUITE_P(Cases, BounceCommand,
                         ::testing::Values(BounceCase{0, "3", 1}, BounceCase{1, "3", 0},
                                           BounceCase{4, "3", 1},  // a still band starts up
                                           BounceCase{7, "3", 0}, BounceCase{1, "4", 4},
                                           BounceCase{4, "0", 0}, BounceCase{0, "259", 1}));

TEST(ScriptCommands, TcFillsTheWholeCellWithOneColour) {
  auto show = afterCommands("[Tc 300]");  // a byte argument: 300 gives 44
  for (int i = 0; i < 256; ++i) ASSERT_EQ(show->image.u8(payload::field::cellColours, i), 44) << i;
}

TEST(ScriptCommands, TiCountsColoursUpFromTheStartRoundColour255) {
  auto show = bareShow("[Ti 2,250]A[END]");  // pattern 2 has the length 8
  show->image.setU8(payload::field::paletteWork, 77, 9);
  readGlyphs(show->ctx, 1);
  const int expected[] = {250, 251, 252, 253, 254, 255, 0, 1, 2};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(show->image.u8(payload::field::paletteWork, i), expected[i]) << i;
  EXPECT_EQ(show->image.u8(payload::field::paletteWork, 9), 77);  // one past the length + 1 entries
  // Pattern 2 is column x on every row: the cell takes entries 0 to 7 across.
  for (int x = 0; x < 8; ++x)
    EXPECT_EQ(show->image.u8(payload::field::cellColours, 8 * 5 + x), expected[x]);
}

TEST(ScriptCommands, TgReadsAsManyColoursAsThePatternLengthAndLeavesTheNextEntry) {
  std::string script = "[Tg 4";
  for (int i = 0; i < 38; ++i) script += "," + std::to_string(100 + i);
  script += "]";
  auto show = bareShow(script + "A[END]");
  show->image.setU8(payload::field::paletteWork, 5, 38);
  EXPECT_EQ(readGlyphs(show->ctx, 1), "A");
  for (int i = 0; i < 38; ++i)
    EXPECT_EQ(show->image.u8(payload::field::paletteWork, i), 100 + i) << i;
  EXPECT_EQ(show->image.u8(payload::field::paletteWork, 38), 5);
  // Pattern 4 is k + x: the top-left cell takes entry 0, the bottom-right entry 38.
  EXPECT_EQ(show->image.u8(payload::field::cellColours, 0), 100);
  EXPECT_EQ(show->image.u8(payload::field::cellColours, 255), 5);
}

TEST(ScriptCommands, TmFillsTheMaskEntriesFromSevenDown) {
  auto show = afterCommands("[Tm 1,2,3,4,5,6,7,277]");
  const int expected[8] = {277, 7, 6, 5, 4, 3, 2, 1};  // entries 0 to 7
  for (int e = 0; e < 8; ++e)
    EXPECT_EQ(show->image.u16(payload::field::maskColours, e), expected[e]) << e;
}

struct WordFieldCase {
  const char* command;
  payload::DataField target;
};

class WordFields : public ::testing::TestWithParam<WordFieldCase> {};

TEST_P(WordFields, StoreTheFullSixteenBits) {
  const WordFieldCase& c = GetParam();
  auto show = afterCommands(std::string("[") + c.command + " 9000]");
  EXPECT_EQ(show->image.u16(c.target), 9000) << c.command;
}

INSTANTIATE_TEST_SUITE_P(Cases, WordFields,
                         ::testing::Values(WordFieldCase{"Tl", payload::field::bandLeft},
                                           WordFieldCase{"Tr", payload::field::bandRight},
                                           WordFieldCase{"Tt", payload::field::bandTop},
                                           WordFieldCase{"Tb", payload::field::bandBottom},
                                           WordFieldCase{"Tv", payload::field::glyphTop}));

TEST(ScriptCommands, TfAndTdSetTheirFieldAndRerunInitFont) {
  auto show = afterCommands("[Tf 1][Td 1]");
  EXPECT_EQ(show->image.u8(payload::field::fontNumber), 1);
  EXPECT_EQ(show->image.u8(payload::field::doubleHeight), 1);
  EXPECT_EQ(show->image.u16(payload::field::glyphHeight), 28);
  EXPECT_EQ(show->image.u16(payload::field::glyphTop), 2);
}

TEST(ScriptCommands, TvHoldsUntilTheNextInitFont) {
  auto show = afterCommands("[Tv 3]");
  EXPECT_EQ(show->image.u16(payload::field::glyphTop), 3);
  show = afterCommands("[Tv 3][Tf 0]");
  EXPECT_EQ(show->image.u16(payload::field::glyphTop), 12);
}

TEST(ScriptCommands, CcSetsFirstLastModeAndDelayInScriptOrder) {
  auto show = afterCommands("[Cc 3,16,31,0,2]");
  EXPECT_EQ(show->image.u8(payload::field::cycleFirst, 3), 16);
  EXPECT_EQ(show->image.u8(payload::field::cycleLast, 3), 31);
  EXPECT_EQ(show->image.u8(payload::field::cycleMode, 3), 0);
  EXPECT_EQ(show->image.u8(payload::field::cycleDelay, 3), 2);
  EXPECT_EQ(show->image.u8(payload::field::cycleCounter, 3), 0);
  EXPECT_EQ(show->image.u8(payload::field::cycleFirst, 4), 21);  // other slots as they were
}

struct SlotFieldCase {
  const char* command;
  payload::DataField target;
};

class SlotFields : public ::testing::TestWithParam<SlotFieldCase> {};

TEST_P(SlotFields, SetOneFieldOfOneSlot) {
  const SlotFieldCase& c = GetParam();
  auto show = afterCommands(std::string("[") + c.command + " 5,261]");  // a byte: 261 gives 5
  EXPECT_EQ(show->image.u8(c.target, 5), 5) << c.command;
  EXPECT_EQ(show->image.u8(c.target, 6), show->image.u8(c.target, 7)) << c.command;
  // A slot number beyond the table is taken modulo 16.
  show = afterCommands(std::string("[") + c.command + " 18,9]");
  EXPECT_EQ(show->image.u8(c.target, 2), 9) << c.command;
}

INSTANTIATE_TEST_SUITE_P(Cases, SlotFields,
                         ::testing::Values(SlotFieldCase{"Cs", payload::field::cycleDelay},
                                           SlotFieldCase{"Cd", payload::field::cycleMode},
                                           SlotFieldCase{"Cf", payload::field::cycleFirst},
                                           SlotFieldCase{"Cl", payload::field::cycleLast}));

TEST(ScriptCommands, PcLoadsOneDacColourThroughRgbScratch) {
  auto show = afterCommands("[Pc 260,10,20,30]");  // colour 260 is colour 4
  const auto& dac = show->pc.dac();
  EXPECT_EQ(dac[12], 10);
  EXPECT_EQ(dac[13], 20);
  EXPECT_EQ(dac[14], 30);
  EXPECT_EQ(show->image.u8(payload::field::rgbScratch, 2), 30);
  for (auto b : show->image.picturePalette()) ASSERT_EQ(b, 0);  // the picture palette stays
}

TEST(ScriptCommands, PrRestoresARangeFromThePicturePalette) {
  auto show = bareShow("[Pc 9,1,2,3][Pc 10,4,5,6][Pc 11,7,8,9][Pr 9,2]A[END]");
  auto palette = show->image.picturePalette();
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i % 64);
  readGlyphs(show->ctx, 1);
  const auto& dac = show->pc.dac();
  for (int i = 27; i < 33; ++i) EXPECT_EQ(dac[i], palette[i]) << i;
  EXPECT_EQ(dac[33], 7);  // colour 11 is past the range
}

TEST(ScriptCommands, PrPastColour255WrapsToColourZero) {
  auto show = bareShow("[Pr 254,3]A[END]");
  auto palette = show->image.picturePalette();
  for (std::size_t i = 0; i < palette.size(); ++i)
    palette[i] = static_cast<std::uint8_t>(1 + i % 60);
  readGlyphs(show->ctx, 1);
  const auto& dac = show->pc.dac();
  for (int i : {3 * 254, 3 * 255 + 2, 0, 2}) EXPECT_EQ(dac[i], palette[i]) << i;
  EXPECT_EQ(dac[3], 0);  // colour 1 was not in the range
}

TEST(ScriptCommands, PrWithEveryColourAndMoreLoadsTheWholePalette) {
  auto show = bareShow("[Pr 300,9999]A[END]");
  auto palette = show->image.picturePalette();
  for (std::size_t i = 0; i < palette.size(); ++i)
    palette[i] = static_cast<std::uint8_t>(1 + i % 60);
  readGlyphs(show->ctx, 1);
  for (std::size_t i = 0; i < palette.size(); ++i) ASSERT_EQ(show->pc.dac()[i], palette[i]) << i;
}

TEST(ScriptCommands, PrAcrossARetraceShowsThePaletteAsFarAsItWasLoaded) {
  payload::PayloadImage image = payload::makeShippedPayload();
  payload::setScript(image, "[Pr 0,256]A[END]");
  auto palette = image.picturePalette();
  for (std::size_t i = 0; i < palette.size(); ++i)
    palette[i] = static_cast<std::uint8_t>(1 + i % 60);
  testing::RecordingHost host;
  hw::VirtualPC pc(host);
  context::ShowContext ctx{image, pc};
  // The load writes the DAC's index (1 us), then a colour every 3 us: the retrace pulse begins
  // 2 us into colour 200's writes.
  const hw::Nanos pulse = hw::refreshStart_ns(3);
  pc.advanceTo(pulse - 1'000 - 200 * 3'000 - 2'000);
  EXPECT_EQ(readGlyphs(ctx, 1), "A");
  ASSERT_EQ(host.refreshes.size(), 3u);
  ASSERT_EQ(host.refreshes[2].end_ns, pulse);
  const auto& shown = host.refreshes[2].dac;
  const auto& before = hw::textModePalette();
  for (std::size_t i = 0; i < 768; ++i)
    ASSERT_EQ(shown[i], i < 3 * 201 ? palette[i] : before[i]) << "component " << i;
  for (std::size_t i = 0; i < 768; ++i) ASSERT_EQ(pc.dac()[i], palette[i]) << i;
}

struct BlankCase {
  const char* arg;
  bool blank;
};

class ScreenBlank : public ::testing::TestWithParam<BlankCase> {};

TEST_P(ScreenBlank, SbTakesTheLowByte) {
  const BlankCase& c = GetParam();
  auto show = bareShow(std::string("[Sb ") + c.arg + "]A[END]");
  if (!c.blank) show->pc.screenOff();
  readGlyphs(show->ctx, 1);
  EXPECT_EQ(show->pc.screenBlank(), c.blank) << c.arg;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenBlank,
                         ::testing::Values(BlankCase{"0", true}, BlankCase{"256", true},
                                           BlankCase{"1", false}, BlankCase{"257", false}));

TEST(ScriptCommands, SwWaitsAsDelayCentisDoes) {
  auto show = afterCommands("[Sw 100]");
  hw::NullHost host;
  hw::VirtualPC twin(host);
  twin.delayCentis(100);
  EXPECT_EQ(show->pc.now(), twin.now());
  EXPECT_GT(show->pc.now(), hw::tickTime_ns(18));
}

struct MusicCase {
  const char* arg;
  std::uint8_t musicOn;
  std::uint16_t noteIndex;
  bool speakerOn;
};

class MusicCommand : public ::testing::TestWithParam<MusicCase> {};

TEST_P(MusicCommand, SetsTheSwitchOrRestartsTheTune) {
  const MusicCase& c = GetParam();
  auto show = bareShow(std::string("[M ") + c.arg + "]A[END]");
  show->image.setU16(payload::field::noteIndex, 7);
  show->pc.setToneFrequency(440);
  show->pc.speakerOn();
  readGlyphs(show->ctx, 1);
  EXPECT_EQ(show->image.u8(payload::field::musicOn), c.musicOn) << c.arg;
  EXPECT_EQ(show->image.u16(payload::field::noteIndex), c.noteIndex) << c.arg;
  EXPECT_EQ(show->pc.speakerSounding(), c.speakerOn) << c.arg;
}

INSTANTIATE_TEST_SUITE_P(Cases, MusicCommand,
                         ::testing::Values(MusicCase{"2", 1, 0xFFFF, false},
                                           MusicCase{"258", 1, 0xFFFF, false},  // byte: 2
                                           MusicCase{"0", 0, 7, true}, MusicCase{"1", 1, 7, true},
                                           MusicCase{"5", 5, 7, true}));

struct TickSeen {
  payload::PayloadImage* image;
  int ticks = 0;
  std::uint8_t musicOn = 0;
  std::uint16_t noteIndex = 0;
};

void recordTick(void* context) {
  auto* seen = static_cast<TickSeen*>(context);
  ++seen->ticks;
  seen->musicOn = seen->image->u8(payload::field::musicOn);
  seen->noteIndex = seen->image->u16(payload::field::noteIndex);
}

TEST(ScriptCommands, TheRestartIsOneStepForTheTimerTick) {
  auto show = bareShow("[M 2]A[END]");
  show->image.setU16(payload::field::noteIndex, 7);
  TickSeen seen{&show->image};
  show->pc.setTickVector({&recordTick, &seen});
  // The speaker's port accesses cross the next tick boundary.
  show->pc.advanceTo(hw::tickTime_ns(1) - 500);
  const int before = seen.ticks;
  readGlyphs(show->ctx, 1);
  ASSERT_EQ(seen.ticks, before + 1);
  EXPECT_EQ(seen.musicOn, 1);
  EXPECT_EQ(seen.noteIndex, 0xFFFF);
}

}  // namespace
}  // namespace intro
