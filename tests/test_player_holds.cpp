// Holds of the whole player (Alt+Pause) in the headless run and the renderer: where a hold falls
// on the display's refreshes, the trace of a held run, and the refreshes and sound a render gets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "contract/scheduled_holds.h"
#include "headless/headless_host.h"
#include "recording_host.h"
#include "render/render_host.h"
#include "sound/speaker_synth.h"

namespace intro {
namespace {

using testing::seconds;

// The prompt slides away, the picture wipes in, its colours cycle; a key at 2.5 s ends it, with
// the tune playing through the exit transition.
payload::PayloadImage heldShow() {
  payload::PayloadImage p = payload::makeTestPatternPayload();
  payload::setEffects(p, 2, 2, 1);
  payload::setScript(p, "[M 2]ab[END]");
  const payload::NoteBytes notes[] = {{4, 0x10, 48}, {4, 0x50, 96}, {5, 0x30, 48}};
  payload::setTune(p, notes);
  return p;
}
const std::vector<hw::Nanos> kKeys = {seconds(2.5)};

// ---- where holds fall ----

TEST(PlayerHolds, HoldsBeginAndEndAtRetracePulsesOnTheOutputsTimeline) {
  // Refresh n starts at refreshStart_ns(n), about n x 14.27 ms.
  EXPECT_EQ(contract::pulseAtOrAfter(0), 1);  // pulse 0 opens the run and is never waited for
  EXPECT_EQ(contract::pulseAtOrAfter(hw::refreshStart_ns(70)), 70);
  EXPECT_EQ(contract::pulseAtOrAfter(hw::refreshStart_ns(70) + 1), 71);

  // From 1.0 s to 1.5 s, then from 2.0 s to 2.2 s of the output.
  const contract::ScheduledHolds holds(
      {{seconds(1.0), seconds(1.5)}, {seconds(2.0), seconds(2.2)}});
  ASSERT_EQ(holds.holds().size(), 2u);
  const contract::PlayerHold first = holds.holds()[0], second = holds.holds()[1];
  EXPECT_EQ(first.pulse, contract::pulseAtOrAfter(seconds(1.0)));  // 71
  EXPECT_EQ(first.refreshes, contract::pulseAtOrAfter(seconds(1.5)) - first.pulse);
  // The second one's output time is the virtual time plus the first one's refreshes.
  EXPECT_EQ(second.pulse + first.refreshes, contract::pulseAtOrAfter(seconds(2.0)));
  EXPECT_EQ(second.heldBefore, first.refreshes);
  EXPECT_EQ(second.outputEnd_ns(), hw::refreshStart_ns(contract::pulseAtOrAfter(seconds(2.2))));

  EXPECT_EQ(holds.beginningAt(first.pulse), &holds.holds()[0]);
  EXPECT_EQ(holds.beginningAt(first.pulse + 1), nullptr);
  EXPECT_EQ(holds.heldThrough(first.pulse - 1), 0);
  EXPECT_EQ(holds.heldThrough(first.pulse), first.refreshes);
  EXPECT_EQ(holds.heldThrough(second.pulse), first.refreshes + second.refreshes);

  // Times before a hold are the same on both timelines; after it, later by the time held.
  const hw::Nanos held_ns = first.outputEnd_ns() - first.virtual_ns();
  EXPECT_EQ(holds.outputTime(seconds(0.5)), seconds(0.5));
  EXPECT_EQ(holds.outputTime(first.virtual_ns()), first.outputEnd_ns());  // a hold reached is over
  EXPECT_EQ(holds.outputTime(seconds(1.2)), seconds(1.2) + held_ns);
  EXPECT_EQ(holds.virtualTime(seconds(1.2) + held_ns), seconds(1.2));
  EXPECT_EQ(holds.virtualTime(seconds(1.25)), first.virtual_ns());  // within the hold: it stands
  EXPECT_EQ(holds.virtualTime(holds.outputTime(seconds(3))), seconds(3));
}

TEST(PlayerHolds, SpansThatHoldForNoRefreshOrTouchTheOneBeforeAreLeftOut) {
  const hw::Nanos pulse = hw::refreshStart_ns(100);
  struct Case {
    const char* what;
    std::vector<contract::ScheduledHolds::Span> spans;
    std::size_t holds;
  } cases[] = {
      {"within one refresh", {{pulse + 1, pulse + 1000}}, 0},
      {"ends before it begins", {{seconds(2), seconds(1)}}, 0},
      {"begins at the pulse the one before ends", {{seconds(1), pulse}, {pulse, seconds(3)}}, 1},
      {"one refresh apart", {{seconds(1), pulse}, {pulse + 1, seconds(3)}}, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(contract::ScheduledHolds(c.spans).holds().size(), c.holds) << c.what;
}

// ---- the headless run's trace ----

std::vector<std::string> traceOf(const std::vector<contract::ScheduledHolds::Span>& spans) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* trace = open_memstream(&buffer, &size);
  std::FILE* out = std::tmpfile();
  headless::HeadlessHost host(contract::ScheduledKeys(kKeys), trace, out);
  host.holdAt(contract::ScheduledHolds(spans));
  driver::ShowRun run(heldShow(), host, hw::makeDosPromptScreen("INTRO"));
  run.setTimeLimit(seconds(60));
  EXPECT_TRUE(run.run().completed);
  std::fclose(trace);
  std::fclose(out);
  std::vector<std::string> lines;
  std::istringstream in(std::string(buffer, size));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::free(buffer);
  return lines;
}

TEST(PlayerHolds, AHeldRunsTraceIsTheRunWithoutTheHoldWithTwoRecordsWhereTheClockStood) {
  const std::vector<std::string> plain = traceOf({});
  const contract::ScheduledHolds holds({{seconds(1.0), seconds(1.5)}});
  const contract::PlayerHold hold = holds.holds().at(0);
  std::vector<std::string> held = traceOf({{seconds(1.0), seconds(1.5)}});

  char expected[2][160];
  const auto t_us = static_cast<long long>(hold.virtual_ns() / 1000);
  std::snprintf(expected[0], sizeof expected[0],
                R"({"type":"hold","t_us":%lld,"event":"held","output_us":%lld})", t_us,
                static_cast<long long>(hold.outputStart_ns() / 1000));
  std::snprintf(expected[1], sizeof expected[1],
                R"({"type":"hold","t_us":%lld,"event":"released","output_us":%lld})", t_us,
                static_cast<long long>(hold.outputEnd_ns() / 1000));
  // The two records stand next to each other: while held, no tick, refresh, note or key came.
  const auto at = std::find(held.begin(), held.end(), std::string(expected[0]));
  ASSERT_NE(at, held.end());
  ASSERT_NE(at + 1, held.end());
  EXPECT_EQ(*(at + 1), expected[1]);
  // They follow the refresh that ended at the pulse where the player stood.
  char refreshEnd[32];
  std::snprintf(refreshEnd, sizeof refreshEnd, R"("t_us":%lld,)", t_us);
  EXPECT_NE(std::prev(at)->find(refreshEnd), std::string::npos) << *std::prev(at);
  // Without them, the show went on exactly where it stood: the same records on the show's clock.
  held.erase(at, at + 2);
  EXPECT_EQ(held, plain);
}

// ---- what a render gets ----

struct ShownRefresh {
  std::int64_t n;
  hw::Nanos start_ns, end_ns;
  std::vector<std::uint8_t> shown, dac;
  bool operator==(const ShownRefresh&) const = default;
};

struct Rendered {
  std::vector<ShownRefresh> refreshes;
  std::vector<float> samples;
};

Rendered render(const std::vector<contract::ScheduledHolds::Span>& spans) {
  render::RenderHost host(contract::ScheduledKeys(kKeys), std::nullopt);
  host.holdAt(contract::ScheduledHolds(spans));
  Rendered out;
  host.onRefresh([&](const hw::RefreshView& v) {
    ShownRefresh r{v.n, v.start_ns, v.end_ns, {}, {v.dac.begin(), v.dac.end()}};
    hw::copyDisplayedBytes(v, r.shown);
    out.refreshes.push_back(std::move(r));
  });
  sound::SpeakerSynth synth(48000);
  host.onSamples(&synth, [&](std::span<const float> s) {
    out.samples.insert(out.samples.end(), s.begin(), s.end());
  });
  driver::ShowRun run(heldShow(), host, hw::makeDosPromptScreen("INTRO"), &host);
  run.setTimeLimit(seconds(60));
  const driver::RunResult result = run.run();
  EXPECT_TRUE(result.completed);
  host.finishSound(host.holds().outputTime(result.end_ns));
  return out;
}

TEST(PlayerHolds, ARenderShowsTheHeldPictureAndSilenceThenTheRunWithoutTheHoldShifted) {
  const Rendered plain = render({});
  // While the tune plays (after the key, through the exit transition).
  const std::vector<contract::ScheduledHolds::Span> spans = {{seconds(6.75), seconds(7.25)}};
  const contract::PlayerHold hold = contract::ScheduledHolds(spans).holds().at(0);
  const Rendered held = render(spans);

  // Refreshes: every one on the display's grid, one after another.
  const auto k = static_cast<std::size_t>(hold.refreshes);
  ASSERT_EQ(held.refreshes.size(), plain.refreshes.size() + k);
  for (std::size_t i = 0; i < held.refreshes.size(); ++i) {
    EXPECT_EQ(held.refreshes[i].n, static_cast<std::int64_t>(i));
    EXPECT_EQ(held.refreshes[i].start_ns, hw::refreshStart_ns(held.refreshes[i].n));
    EXPECT_EQ(held.refreshes[i].end_ns, hw::refreshStart_ns(held.refreshes[i].n + 1));
  }
  // Up to the pulse, the same; then the refresh showing there, again for every refresh held;
  // then the plain run's, later by k refreshes.
  const auto stood = static_cast<std::size_t>(hold.pulse);  // refreshes 0 to pulse - 1 came
  for (std::size_t i = 0; i < stood; ++i) EXPECT_EQ(held.refreshes[i], plain.refreshes[i]);
  for (std::size_t i = stood; i < stood + k; ++i) {
    EXPECT_EQ(held.refreshes[i].shown, plain.refreshes[stood - 1].shown) << i;
    EXPECT_EQ(held.refreshes[i].dac, plain.refreshes[stood - 1].dac) << i;
  }
  for (std::size_t i = stood; i < plain.refreshes.size(); ++i) {
    ShownRefresh shifted = plain.refreshes[i];
    shifted.n += hold.refreshes;
    shifted.start_ns = hw::refreshStart_ns(shifted.n);
    shifted.end_ns = hw::refreshStart_ns(shifted.n + 1);
    EXPECT_EQ(held.refreshes[i + k], shifted) << i;
  }

  // Sound: the same up to the pulse, a fade of 1.5 ms to silence for the held time, then the
  // plain sound, faded in over 1.5 ms.
  auto sampleAt = [](hw::Nanos t) { return static_cast<std::size_t>(t * 48 / 1'000'000); };
  const std::size_t at = sampleAt(hold.virtual_ns());
  const std::size_t heldSamples = sampleAt(hold.outputEnd_ns()) - sampleAt(hold.outputStart_ns());
  constexpr std::size_t kFade = 72;
  ASSERT_EQ(held.samples.size(), plain.samples.size() + heldSamples);
  ASSERT_GT(std::abs(plain.samples[at]), 0.05f) << "the tune should sound where the hold begins";
  for (std::size_t i = 0; i < at; ++i) ASSERT_EQ(held.samples[i], plain.samples[i]) << i;
  for (std::size_t i = at; i < at + kFade; ++i) {
    EXPECT_LE(std::abs(held.samples[i]), std::abs(plain.samples[at - 1])) << i;
    EXPECT_LE(std::abs(held.samples[i] - held.samples[i - 1]), 0.02f) << i;  // no click
  }
  for (std::size_t i = at + kFade; i < at + heldSamples; ++i) ASSERT_EQ(held.samples[i], 0.0f) << i;
  for (std::size_t i = 0; i < kFade; ++i)
    EXPECT_LE(std::abs(held.samples[at + heldSamples + i]),
              std::abs(plain.samples[at + i]) + 1e-6f);
  for (std::size_t i = at + kFade; i < plain.samples.size(); ++i)
    ASSERT_EQ(held.samples[i + heldSamples], plain.samples[i]) << i;
}

}  // namespace
}  // namespace intro
