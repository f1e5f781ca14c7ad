// The tune player: notes started and counted down by the timer tick, and the M command's effects
// on it. The player runs as the show runs it, as the installed tick handler of a virtual PC, and
// the M command is carried out by the script reader between ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hw/virtual_pc.h"
#include "payload/payload_builder.h"
#include "recording_host.h"
#include "scroller/script_reader.h"
#include "tune/tune_player.h"

namespace intro {
namespace {

using testing::RecordingHost;

constexpr std::uint8_t tone(int nibble, int articulation) {
  return static_cast<std::uint8_t>((nibble << 4) | articulation);
}
// Semitone s (0 C to 11 B) of octave o, sounding for its whole length (articulation 0).
constexpr payload::NoteBytes note(int o, int s, int ticks, int articulation = 0) {
  return {static_cast<std::uint8_t>(o), tone(s + 1, articulation),
          static_cast<std::uint16_t>(48 * ticks)};
}
constexpr payload::NoteBytes rest(int ticks) {
  return {0, 0, static_cast<std::uint16_t>(48 * ticks)};
}

constexpr std::uint16_t divisorOf(std::uint32_t f_hz) {
  return static_cast<std::uint16_t>(hw::kPitClock_hz / f_hz);
}

struct TuneBench {
  payload::PayloadImage image = payload::makeShippedPayload();
  RecordingHost host{{}, false};
  hw::VirtualPC pc{host};
  context::ShowContext ctx{image, pc};
  int ticksDone = 0;

  explicit TuneBench(const std::vector<payload::NoteBytes>& notes, std::uint8_t musicOn = 1) {
    payload::setTune(image, notes);
    image.setU8(payload::field::musicOn, musicOn);
    start();
  }
  // As the driver starts the player: the note count, then the handler.
  void start() {
    tune::loadTuneLength(ctx);
    pc.setTickVector(
        {[](void* c) { tune::timerTick(*static_cast<context::ShowContext*>(c)); }, &ctx});
  }
  void toTick(int k) {
    pc.advanceTo(hw::tickTime_ns(k));
    ticksDone = k;
  }
  // What the speaker does after each of the next n ticks: '-' silent, otherwise the letter that
  // `names` gives the sounding divisor ('?' for any other).
  std::string play(int n, const std::vector<std::pair<char, std::uint16_t>>& names) {
    std::string out;
    for (int i = 0; i < n; ++i) {
      toTick(ticksDone + 1);
      char c = '-';
      if (pc.speakerSounding()) {
        c = '?';
        for (const auto& [name, divisor] : names)
          if (pc.toneDivisor() == divisor) c = name;
      }
      out += c;
    }
    return out;
  }
  // Runs a script command in the main flow, half a tick after the last tick.
  void command(const char* script) {
    pc.advanceTo((hw::tickTime_ns(ticksDone) + hw::tickTime_ns(ticksDone + 1)) / 2);
    runScript(script);
  }
  void runScript(const char* script) {
    payload::setScript(image, script);
    image.setU16(payload::field::textPos, 0xFFFF);
    scroller::processCommands(ctx, scroller::readScriptChar(ctx));
  }
  std::uint16_t word(payload::DataField f) const { return image.u16(f); }
};

const std::uint16_t kC4 = divisorOf(523), kE4 = divisorOf(658), kG4 = divisorOf(783),
                    kA3 = divisorOf(440);

TEST(TunePlayer, WithTheMusicOffNoNoteIsEverSetUp) {
  TuneBench t({note(4, 0, 1), note(4, 4, 1)}, 0);
  t.toTick(200);
  EXPECT_TRUE(t.host.speaker.empty());
  EXPECT_EQ(t.word(payload::field::noteIndex), 0xFFFF);
  EXPECT_EQ(t.word(payload::field::tickCount), 0);
  EXPECT_EQ(t.word(payload::field::noteTicks), 0);
  EXPECT_EQ(t.image.u8(payload::field::pitch), 0);
  EXPECT_EQ(t.word(payload::field::noteCount), 2);  // loaded all the same
}

TEST(TunePlayer, TheFirstTickStartsNoteZeroAndNoteZeroFollowsTheLast) {
  TuneBench t({note(4, 0, 1), note(4, 4, 1), note(4, 7, 2)});
  EXPECT_EQ(t.play(9, {{'C', kC4}, {'E', kE4}, {'G', kG4}}), "CEGGCEGGC");
  // Every change comes exactly at a tick.
  for (const auto& s : t.host.speaker) {
    const std::int64_t k =
        (s.t_ns * hw::kTickDenominator + hw::kTickNumerator_ns - 1) / hw::kTickNumerator_ns;
    EXPECT_EQ(s.t_ns, hw::tickTime_ns(k));
  }
}

struct ToneCase {
  int nibble;
  bool rest;
  std::uint8_t pitch;
  std::uint16_t divisor;  // when it sounds
};

class ToneNibble : public ::testing::TestWithParam<ToneCase> {};

TEST_P(ToneNibble, GivesTheSemitoneOrARest) {
  const ToneCase c = GetParam();
  TuneBench t({{3, tone(c.nibble, 0), 48 * 4}});
  t.toTick(1);
  EXPECT_EQ(t.image.u8(payload::field::pitch), c.pitch);
  EXPECT_EQ(t.pc.speakerSounding(), !c.rest);
  if (!c.rest) {
    EXPECT_EQ(t.pc.toneDivisor(), c.divisor);
  }
  EXPECT_EQ(t.word(payload::field::soundTicks), 4);
  EXPECT_EQ(t.word(payload::field::totalTicks), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToneNibble,
    ::testing::Values(ToneCase{0, true, 255, 0},                // nibble 0: pitch wraps to 255
                      ToneCase{1, false, 0, divisorOf(262)},    // C: 4,554
                      ToneCase{12, false, 11, divisorOf(494)},  // B: 262 x 18,877 / 10,000
                      ToneCase{13, true, 12, 0}, ToneCase{15, true, 14, 0}));

struct FrequencyCase {
  int octave, semitone;
  std::uint16_t f_hz;
};

class NoteFrequency : public ::testing::TestWithParam<FrequencyCase> {};

TEST_P(NoteFrequency, IsTheOctaveBaseTimesTheRatio) {
  const FrequencyCase c = GetParam();
  const payload::PayloadImage image = payload::makeShippedPayload();
  EXPECT_EQ(tune::noteFrequency(image, static_cast<std::uint8_t>(c.octave),
                                static_cast<std::uint8_t>(c.semitone)),
            c.f_hz);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoteFrequency,
                         ::testing::Values(FrequencyCase{3, 9, 440}, FrequencyCase{0, 0, 33},
                                           FrequencyCase{8, 11, 15803},
                                           FrequencyCase{4, 1, 554}));  // 523 x 10,594 / 10,000

TEST(TunePlayer, OctaveThreeSemitoneNineSoundsTheDivisorOf440Hz) {
  TuneBench t({note(3, 9, 2)});
  t.toTick(1);
  EXPECT_TRUE(t.pc.speakerSounding());
  EXPECT_EQ(t.pc.toneDivisor(), 2711);
}

struct LengthCase {
  std::uint16_t length;
  std::uint16_t noteTicks;
  int ticksToNext;  // ticks from the note's start to the next note's
};

class NoteLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(NoteLength, CountsWhole48thsOfATickAndTakesAtLeastOneTick) {
  const LengthCase c = GetParam();
  TuneBench t({{4, tone(1, 0), c.length}, note(4, 4, 1)});
  t.toTick(1);
  EXPECT_EQ(t.word(payload::field::noteTicks), c.noteTicks);
  t.toTick(c.ticksToNext);
  EXPECT_EQ(t.word(payload::field::noteIndex), 0) << "still note 0 one tick before the next";
  t.toTick(1 + c.ticksToNext);
  EXPECT_EQ(t.word(payload::field::noteIndex), 1);
  EXPECT_EQ(t.pc.toneDivisor(), kE4);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoteLength,
                         ::testing::Values(LengthCase{47, 0, 1}, LengthCase{48, 1, 1},
                                           LengthCase{95, 1, 1}, LengthCase{480, 10, 10},
                                           LengthCase{12287, 255, 255}));

struct ArticulationCase {
  int index;
  std::uint16_t soundTicks;  // of a 10-tick note
  std::string sound;         // after each tick of the note, then the first of the next note
};

class Articulation : public ::testing::TestWithParam<ArticulationCase> {};

TEST_P(Articulation, SoundsForItsTenthsAndAtLeastUntilTheNextTick) {
  const ArticulationCase c = GetParam();
  TuneBench t({note(4, 0, 10, c.index), rest(1)});
  EXPECT_EQ(t.play(11, {{'C', kC4}}), c.sound);
  EXPECT_EQ(t.word(payload::field::soundTicks), 1) << "the rest after it";
  TuneBench once({note(4, 0, 10, c.index), rest(1)});
  once.toTick(1);
  EXPECT_EQ(once.word(payload::field::soundTicks), c.soundTicks);
}

INSTANTIATE_TEST_SUITE_P(Cases, Articulation,
                         ::testing::Values(ArticulationCase{0, 10, "CCCCCCCCCC-"},
                                           ArticulationCase{2, 8, "CCCCCCCC---"},
                                           ArticulationCase{5, 5, "CCCCC------"},
                                           ArticulationCase{9, 1, "C----------"},
                                           // 0 tenths: the tone still sounds until the next tick.
                                           ArticulationCase{10, 0, "C----------"}));

TEST(TunePlayer, LegatoNotesJoinWithinTheirTick) {
  TuneBench t({note(4, 0, 2), note(4, 4, 2)});
  t.toTick(2);
  t.host.speaker.clear();
  t.toTick(3);  // note 0 ends and note 1 starts at this tick: off and on at the same instant
  ASSERT_EQ(t.host.speaker.size(), 3u);
  EXPECT_FALSE(t.host.speaker[0].on);
  EXPECT_EQ(t.host.speaker[2].divisor, kE4);
  EXPECT_TRUE(t.host.speaker[2].on);
  EXPECT_EQ(t.host.speaker[0].t_ns, t.host.speaker[2].t_ns);
}

TEST(TunePlayer, ARestInTheMiddleOfATuneIsSilentForItsTicks) {
  TuneBench t({note(4, 0, 2), rest(3), note(4, 4, 1)});
  EXPECT_EQ(t.play(7, {{'C', kC4}, {'E', kE4}}), "CC---EC");
}

TEST(TunePlayer, AnEmptyTuneWithTheMusicOnStaysSilent) {
  TuneBench t({});
  t.toTick(100);
  EXPECT_TRUE(t.host.speaker.empty());
  EXPECT_EQ(t.word(payload::field::noteIndex), 0xFFFF);
  EXPECT_EQ(t.word(payload::field::tickCount), 100);  // the tick counts on, and nextNote returns
}

TEST(TunePlayer, AWholeShowWithAnEmptyTuneAndTheMusicSwitchedOnGoesOn) {
  payload::PayloadImage p = payload::makeTestPatternPayload();
  payload::setScript(p, "[M 1]Silence[END]");
  testing::TestRun run(p, {testing::seconds(3)}, false);
  const driver::RunResult r = run.go();
  EXPECT_TRUE(r.completed);
  EXPECT_EQ(r.exitCode, 0);
  for (const auto& s : run.host.speaker) EXPECT_FALSE(s.on);
}

TEST(TunePlayer, AWholeShowPlaysThroughTheExitTransitionAndEndsSilent) {
  payload::PayloadImage p =
      payload::makeTestPatternPayload();  // exit by the fade while the animation runs
  payload::setTune(p, std::vector<payload::NoteBytes>{note(4, 0, 1), note(4, 4, 1)});
  payload::setScript(p, "[M 1]Music[END]");
  testing::TestRun run(p, {testing::seconds(2)}, false);
  ASSERT_TRUE(run.go().completed);
  const auto& speaker = run.host.speaker;
  ASSERT_FALSE(speaker.empty());
  const hw::Nanos keyRead_ns = run.host.keys.back().t_ns;
  EXPECT_TRUE(std::any_of(speaker.begin(), speaker.end(), [&](const auto& s) {
    return s.on && s.t_ns > keyRead_ns;
  })) << "notes start during the exit transition";
  EXPECT_FALSE(speaker.back().on);
  EXPECT_FALSE(run.run.pc.speakerSounding());
}

// ---- the M command ----

TEST(MusicCommand, OffSilencesAtTheNextTickAndHoldsTheCount) {
  TuneBench t({note(3, 9, 10), note(4, 0, 2)});
  t.toTick(3);
  t.command("[M 0]x");
  EXPECT_TRUE(t.pc.speakerSounding()) << "the command itself leaves the speaker";
  EXPECT_EQ(t.play(5, {{'A', kA3}}), "-----");
  EXPECT_EQ(t.word(payload::field::tickCount), 2);
}

TEST(MusicCommand, OnAgainGoesOnCountingAndTheRestOfTheNoteStaysSilent) {
  TuneBench t({note(3, 9, 10), note(4, 0, 2)});
  t.toTick(3);  // note 0 started at tick 1; tickCount 2
  t.command("[M 0]x");
  t.play(5, {});
  t.command("[M 7]x");  // any value but 0 and 2 lets it play on
  EXPECT_EQ(t.image.u8(payload::field::musicOn), 7);
  // Eight more ticks finish note 0 silently (tickCount 3 to 10); then note 1 sounds.
  EXPECT_EQ(t.play(11, {{'A', kA3}, {'C', kC4}}),
            "-------CCA"
            "A");
}

TEST(MusicCommand, RestartSilencesAtOnceAndStartsNoteZeroAfterTheCurrentNote) {
  TuneBench t({note(3, 9, 10), note(4, 0, 4)});
  t.play(12, {});  // into note 1, which started at tick 11
  t.command("[M 2]x");
  EXPECT_FALSE(t.pc.speakerSounding());
  // Stamped at the write of port 0x61, which follows the read of it.
  EXPECT_EQ(t.host.speaker.back().t_ns, t.pc.now() - hw::kPortAccessCost_ns);
  EXPECT_EQ(t.word(payload::field::noteIndex), 0xFFFF);
  EXPECT_EQ(t.image.u8(payload::field::musicOn), 1);
  // Note 1 has two ticks left, silent; then note 0 from the top.
  EXPECT_EQ(t.play(4, {{'A', kA3}, {'C', kC4}}), "--AA");
}

TEST(MusicCommand, RestartBeforeTheMusicWasEverOnStartsNoteZeroAtTheNextTick) {
  TuneBench t({note(3, 9, 4), note(4, 0, 4)}, 0);
  t.command("[M 2]x");
  EXPECT_EQ(t.play(3, {{'A', kA3}}), "AAA");  // the counts are still 0
}

TEST(MusicCommand, RestartIsOneStepForTheTick) {
  // The music is off in the middle of a note, and a tick falls due while the restart switches the
  // speaker off (its port accesses take 2 us). The tick must see the restart whole: music on, so
  // it counts.
  TuneBench t({note(3, 9, 10), note(4, 0, 2)});
  t.toTick(3);
  t.command("[M 0]x");
  t.toTick(4);
  ASSERT_EQ(t.word(payload::field::tickCount), 2);
  t.pc.advanceTo(hw::tickTime_ns(5) - hw::kPortAccessCost_ns);
  t.runScript("[M 2]x");
  EXPECT_EQ(t.pc.readTicks(), 5u);
  EXPECT_EQ(t.word(payload::field::tickCount), 3);
  EXPECT_EQ(t.word(payload::field::noteIndex), 0xFFFF);
}

// ---- values outside their limits ----

TEST(TunePlayerLimits, TablesAreReadOnAtTheirDataOffsets) {
  // An octave above 8 and an articulation index above 10 take the words after their tables.
  TuneBench t({{12, tone(1, 14), 48 * 20}});
  t.toTick(1);
  // Octave 12 is the fourth word after octaveBase's first: articulationTenths entry 3, 7.
  EXPECT_EQ(tune::noteFrequency(t.image, 12, 0), 7);
  EXPECT_EQ(t.pc.toneDivisor(), 0) << "7 Hz is below the counter's range";
  const std::uint32_t tenths =
      t.image.wordAtDataOffset(payload::field::articulationTenths.offset + 2 * 14);
  EXPECT_EQ(t.word(payload::field::soundTicks), std::min<std::uint32_t>(20 * tenths / 10, 0xFFFF));
}

TEST(TunePlayerLimits, NotesPastTheTuneAreaAreReadAtOffsetsThatWrapAt64K) {
  TuneBench t({});
  t.image.setU16(payload::field::noteCount, 65535);
  t.image.setU16(payload::field::noteIndex, 49000);
  // Note 49,001 lies at data offset 0x6531 + 4 x 49,001 - 65,536 x 3 = 0x62D5.
  const std::size_t p = payload::imagePos(0x62D5);
  t.image.bytes[p] = 3;
  t.image.bytes[p + 1] = tone(10, 0);
  t.image.bytes[p + 2] = 480 & 0xFF;
  t.image.bytes[p + 3] = 480 >> 8;
  t.toTick(1);
  EXPECT_EQ(t.word(payload::field::noteIndex), 49001);
  EXPECT_EQ(t.pc.toneDivisor(), 2711);
  EXPECT_EQ(t.word(payload::field::noteTicks), 10);
}

struct OverflowCase {
  std::uint16_t octaveBase, ratio, length, tenths;
  std::uint16_t divisor, noteTicks, soundTicks;
};

class TunePlayerOverflow : public ::testing::TestWithParam<OverflowCase> {};

TEST_P(TunePlayerOverflow, QuotientsThatDoNotFitAreHeldAndNothingDividesByZero) {
  const OverflowCase c = GetParam();
  TuneBench t({{0, tone(1, 0), c.length}});
  t.image.setU16(payload::field::octaveBase, c.octaveBase, 0);
  t.image.setU16(payload::field::semitoneRatio, c.ratio, 0);
  t.image.setU16(payload::field::articulationTenths, c.tenths, 0);
  t.pc.setToneFrequency(1000);  // so that divisor 0 has to be programmed
  t.toTick(1);
  EXPECT_EQ(t.pc.toneDivisor(), c.divisor);
  EXPECT_EQ(t.word(payload::field::noteTicks), c.noteTicks);
  EXPECT_EQ(t.word(payload::field::soundTicks), c.soundTicks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TunePlayerOverflow,
    ::testing::Values(
        // 65,535 x 65,535 / 10,000 is held at 65,535 Hz: divisor 18.
        OverflowCase{65535, 65535, 480, 10, 18, 10, 10},
        // Frequency 0 and 18 Hz: the counter gets divisor 0 (65,536).
        OverflowCase{0, 10000, 480, 10, 0, 10, 10}, OverflowCase{18, 10000, 480, 10, 0, 10, 10},
        // The longest length keeps its whole quotient; a sound length past 16 bits is held.
        OverflowCase{262, 10000, 65535, 10, divisorOf(262), 1365, 1365},
        OverflowCase{262, 10000, 65535, 65535, divisorOf(262), 1365, 65535}));

TEST(TunePlayerLimits, AnyTuneBytesAndPlayerStatePlayWithoutFault) {
  // Pseudo-random tune area, tables and player fields; the sanitizer builds watch the reads.
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 20; ++round) {
    TuneBench t({});
    for (payload::DataField f : {payload::field::tune, payload::field::octaveBase,
                                 payload::field::semitoneRatio, payload::field::articulationTenths})
      for (std::size_t i = 0; i < f.size; ++i)
        t.image.setU8(f, static_cast<std::uint8_t>(next() >> 24), i);
    for (payload::DataField f : {payload::field::noteIndex, payload::field::tickCount,
                                 payload::field::soundTicks, payload::field::totalTicks})
      t.image.setU16(f, static_cast<std::uint16_t>(next() >> 16));
    t.start();
    const std::uint16_t storedIndex = t.word(payload::field::noteIndex);
    t.toTick(3000);
    if (t.word(payload::field::noteIndex) != storedIndex) {
      EXPECT_LT(t.word(payload::field::noteIndex), t.word(payload::field::noteCount));
    }
  }
}

}  // namespace
}  // namespace intro
