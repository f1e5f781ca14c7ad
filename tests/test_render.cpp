// The offline renderer's parts: frame sizes, the choice of snapshots, and its host (keystrokes
// after the script's end, the sound lined up with the speaker).
#include <gtest/gtest.h>

#include <cmath>

#include "driver/show_run.h"
#include "hw/start_screen.h"
#include "payload/payload_builder.h"
#include "recording_host.h"
#include "render/frame_size.h"
#include "render/render_host.h"
#include "render/snapshot_plan.h"
#include "sound/speaker_synth.h"

namespace intro::render {
namespace {

using intro::testing::seconds;

TEST(Render, FrameSizes) {
  struct Case {
    FrameSizeChoice choice;
    int rawWidth, rawHeight;
    FrameSize expected;
  };
  const Case cases[] = {
      {{}, 320, 200, {640, 480}},  // the default: a 4:3 frame, whichever the mode
      {{}, 720, 400, {640, 480}},
      {{0, 0, 1, false}, 720, 400, {320, 240}},
      {{0, 0, 3, false}, 320, 200, {960, 720}},
      {{0, 0, 1, true}, 320, 200, {320, 200}},  // the mode's own dots
      {{0, 0, 2, true}, 720, 400, {1440, 800}},
      {{500, 123, 2, false}, 320, 200, {500, 123}},  // --size is taken as it is
  };
  for (const Case& c : cases)
    EXPECT_EQ(frameSizeFor(c.choice, c.rawWidth, c.rawHeight), c.expected)
        << c.rawWidth << "x" << c.rawHeight << " scale " << c.choice.scale;
}

TEST(Render, SizeOption) {
  FrameSizeChoice choice;
  EXPECT_EQ(parseFrameSize("800x600", choice), "");
  EXPECT_EQ(choice.width, 800);
  EXPECT_EQ(choice.height, 600);
  EXPECT_EQ(parseFrameSize("1X1", choice), "");
  EXPECT_EQ(parseFrameSize("8192x8192", choice), "");
  for (const char* bad : {"", "800", "800x", "x600", "0x600", "800x-1", "8193x10", "80 0x600",
                          "800x600x2", "1e3x600", "800x600 "}) {
    FrameSizeChoice c;
    EXPECT_NE(parseFrameSize(bad, c), "") << '"' << bad << '"';
    EXPECT_EQ(c.width, 0) << bad;
  }
}

TEST(Render, SnapshotChoices) {
  struct Case {
    std::vector<std::string> at, refresh;
    std::vector<std::int64_t> expected;
  };
  const std::int64_t at1s = hw::refreshAt(seconds(1));  // 70
  const Case cases[] = {
      {{}, {"5"}, {5}},      {{}, {"3-6", "5", "0"}, {0, 3, 4, 5, 6}},
      {{"1"}, {}, {at1s}},   {{"0"}, {}, {0}},
      {{"0.0142"}, {}, {0}},  // refresh 1 begins at 14.268 ms
      {{"0.0143"}, {}, {1}}, {{"1-1.03"}, {"2"}, {2, at1s, at1s + 1, at1s + 2}},
  };
  for (const Case& c : cases) {
    SnapshotPlan plan;
    EXPECT_EQ(planSnapshots(c.at, c.refresh, plan), "");
    EXPECT_EQ(plan.refreshes, c.expected);
  }
  for (const auto& [at, refresh] :
       std::vector<std::pair<std::string, std::string>>{{"-1", ""},
                                                        {"x", ""},
                                                        {"2-1", ""},
                                                        {"1-", ""},
                                                        {"nan", ""},
                                                        {"inf", ""},
                                                        {"90000", ""},
                                                        {"", "1.5"},
                                                        {"", "-3"},
                                                        {"", "9-8"},
                                                        {"", "0-99999999999"}}) {
    SnapshotPlan plan;
    std::vector<std::string> a, r;
    if (!at.empty()) a.push_back(at);
    if (!refresh.empty()) r.push_back(refresh);
    EXPECT_NE(planSnapshots(a, r, plan), "") << at << " / " << refresh;
  }
}

TEST(Render, SnapshotNames) {
  SnapshotPlan one{{42}}, several{{7, 1234567}};
  EXPECT_EQ(snapshotPath("dir/shot.png", one, 42), "dir/shot.png");
  EXPECT_EQ(snapshotPath("dir/shot.png", several, 7), "dir/shot-000007.png");
  EXPECT_EQ(snapshotPath("shot.PNG", several, 1234567), "shot-1234567.PNG");
}

// A show with a short script, instant effects, and the keystroke after the N-th end marker.
struct ScriptRun {
  explicit ScriptRun(std::optional<std::uint64_t> afterEnds, std::vector<hw::Nanos> keys = {})
      : payload(payload::makeTestPatternPayload()),
        host(contract::ScheduledKeys(std::move(keys)), afterEnds) {
    payload::setEffects(payload, 0, 0, 0);
    payload::setScript(payload, "abc[END]");
    run = std::make_unique<driver::ShowRun>(payload, host, hw::makeDosPromptScreen("INTRO"), &host);
    run->setTimeLimit(seconds(120));
    result = run->run();
  }
  payload::PayloadImage payload;
  RenderHost host;
  std::unique_ptr<driver::ShowRun> run;
  driver::RunResult result;
};

TEST(Render, KeystrokeAfterTheScriptsNthEnd) {
  hw::Nanos previousEnd = 0;
  for (std::uint64_t n : {1, 2, 3}) {
    ScriptRun r(n);
    ASSERT_TRUE(r.result.completed) << n;
    EXPECT_EQ(r.host.scriptEndsSeen(), n);  // the show ended at the first chance after it
    EXPECT_GT(r.result.end_ns, previousEnd);
    EXPECT_FALSE(r.host.moreKeysPossible());
    previousEnd = r.result.end_ns;
  }
  // A keystroke at a time that comes first ends the show before the script has ended twice.
  // (One pass of this script takes about 0.23 s.)
  ScriptRun early(2, {seconds(0.3)});
  ASSERT_TRUE(early.result.completed);
  EXPECT_EQ(early.host.scriptEndsSeen(), 1u);
  EXPECT_LT(early.result.end_ns, seconds(0.4));
  // Without any keystroke to come, the run goes on to its limit.
  ScriptRun none(std::nullopt);
  EXPECT_EQ(none.result.stoppedBy, hw::RunStopped::Reason::TimeLimit);
}

constexpr payload::NoteBytes note(int octave, int semitone, int ticks) {
  return {static_cast<std::uint8_t>(octave), static_cast<std::uint8_t>((semitone + 1) << 4),
          static_cast<std::uint16_t>(48 * ticks)};
}
constexpr payload::NoteBytes rest(int ticks) {
  return {0, 0, static_cast<std::uint16_t>(48 * ticks)};
}

// The WAV's sound: each note starts at the tick that started it, and the file lasts exactly as
// long as the run.
TEST(Render, SoundStartsEachNoteAtItsTick) {
  payload::PayloadImage p = payload::makeTestPatternPayload();
  payload::setEffects(p, 0, 0, 0);
  const std::vector<payload::NoteBytes> tune = {note(4, 9, 3), rest(2),       note(5, 0, 2),
                                                rest(3),       note(3, 4, 4), rest(2)};
  payload::setTune(p, tune);
  p.setU8(payload::field::musicOn, 1);
  const hw::Nanos limit_ns = seconds(2.5);

  intro::testing::TestRun reference(p, {}, false);
  reference.go(limit_ns);
  std::vector<hw::Nanos> noteStarts;
  for (const auto& e : reference.host.speaker)
    if (e.on) noteStarts.push_back(e.t_ns);
  ASSERT_GE(noteStarts.size(), 6u);

  RenderHost host(contract::ScheduledKeys{}, std::nullopt);
  sound::SpeakerSynth synth(48000);
  std::vector<float> samples;
  host.onSamples(
      &synth, [&](std::span<const float> s) { samples.insert(samples.end(), s.begin(), s.end()); });
  driver::ShowRun run(p, host, hw::makeDosPromptScreen("INTRO"));
  run.setTimeLimit(limit_ns);
  EXPECT_EQ(run.run().stoppedBy, hw::RunStopped::Reason::TimeLimit);
  host.finishSound(limit_ns);
  EXPECT_EQ(samples.size(), 120000u);  // 2.5 s at 48 kHz

  for (hw::Nanos start : noteStarts) {
    // Notes start on ticks, after a rest of at least two ticks.
    const std::int64_t tick =
        static_cast<std::int64_t>(std::llround(static_cast<double>(start) / hw::tickTime_ns(1)));
    EXPECT_EQ(start, hw::tickTime_ns(tick));
    const double at = static_cast<double>(start) * 48000 / 1e9;
    std::int64_t onset = static_cast<std::int64_t>(at) - 480;  // from 10 ms before
    while (onset < static_cast<std::int64_t>(samples.size()) && std::abs(samples[onset]) < 0.02f)
      ++onset;
    EXPECT_NEAR(static_cast<double>(onset), at, 12.0)
        << "note at tick " << tick;  // a quarter of a ms
  }
}

}  // namespace
}  // namespace intro::render
