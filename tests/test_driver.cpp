// The driver: start-up, main loop and shut-down, with the keyboard and standard output.
#include <gtest/gtest.h>

#include "driver/intro_driver.h"
#include "effects/effect_tables.h"
#include "payload/payload_builder.h"
#include "recording_host.h"

namespace intro {
namespace {

using testing::seconds;
using testing::TestRun;

TEST(Driver, EndsWithOneCarriageReturnAndExitCodeZero) {
  TestRun t(payload::makeTestPatternPayload(), {seconds(1)}, false);
  const driver::RunResult r = t.go();
  ASSERT_TRUE(r.completed);
  EXPECT_EQ(t.host.stdoutBytes, "\r");
  EXPECT_EQ(t.host.exitCode, 0);
  EXPECT_EQ(t.run.pc.videoMode(), hw::VideoMode::Text);
  EXPECT_FALSE(t.run.pc.speakerSounding());
  EXPECT_EQ(t.run.pc.getTickVector(), hw::TickVector{});  // the old handler is back
}

TEST(Driver, AKeyPressedDuringStartUpEndsTheShowAfterExactlyOneFrame) {
  payload::PayloadImage p = payload::makeTestPatternPayload();
  payload::setEffects(p, 0, 0, 0);
  // With every slot off the frame's retrace waits are its only pace; count them through the
  // refreshes between the entrance and the exit.
  TestRun t(p, {0}, true);
  ASSERT_TRUE(t.go().completed);
  ASSERT_EQ(t.host.keys.size(), 2u);
  const hw::Nanos read = t.host.keys[1].t_ns;
  // Start-up: the mode set (33,660 us), the palette load (769 us) and the instant copy of the
  // picture (32 ms) end in refresh 4; the one frame then waits for the retraces that begin
  // refreshes 5 and 6, and the key is read right after. A second frame would have read it in
  // refresh 8.
  EXPECT_EQ(hw::refreshAt(read), 6);
  // Right after the compositor's copy of its window (11,152 display bytes) to the screen.
  EXPECT_EQ(read, hw::refreshStart_ns(6) + 11152 * hw::kDisplayByteCost_ns);
  // The start-up's costs: the mode set by the table, then the palette and the copy.
  const hw::Nanos modeSet_ns = (hw::kModeSetRegisterAccesses + 769) * hw::kPortAccessCost_ns +
                               hw::kMode13hClearBytes * hw::kDisplayByteCost_ns;
  EXPECT_EQ(modeSet_ns, 33'660'000);
  const hw::Nanos startUp_ns = modeSet_ns + 769'000 + 6'000 + 64000 * hw::kDisplayByteCost_ns;
  EXPECT_EQ(hw::refreshAt(startUp_ns), 4);
  EXPECT_EQ(hw::refreshAt(startUp_ns - modeSet_ns), 2);  // where the frame began without it
}

TEST(Driver, SeveralKeystrokesLeaveAllButOneInTheQueue) {
  TestRun t(payload::makeTestPatternPayload(), {seconds(1), seconds(1), seconds(1)}, false);
  ASSERT_TRUE(t.go().completed);
  // The first key ended the show; the two others were not read.
  int reads = 0;
  for (const auto& k : t.host.keys) reads += k.event == hw::KeyEvent::Read;
  EXPECT_EQ(reads, 1);
  t.run.pc.keyPressed();
  EXPECT_EQ(t.run.pc.keysWaiting(), 2u);
}

TEST(Driver, SettingsOutsideTheirRangesDoNotFault) {
  for (int s : {4, 0x7F, 0x80, 0xFF}) {
    payload::PayloadImage p = payload::makeTestPatternPayload();
    payload::setEffects(p, static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(s),
                        static_cast<std::uint8_t>(s));
    TestRun t(p, {seconds(0.5)}, false);
    EXPECT_TRUE(t.go().completed) << s;
    EXPECT_EQ(t.host.stdoutBytes, "\r");
  }
  EXPECT_EQ(&effects::startEffectFor(0xFF), &effects::kStartEffects[0]);
  EXPECT_EQ(&effects::pictureTransitionFor(11), &effects::kPictureTransitions[0]);
  EXPECT_EQ(&effects::pictureTransitionFor(10), &effects::kPictureTransitions[10]);
}

TEST(Driver, EntranceTransitionTenDoesNotFault) {
  payload::PayloadImage p = payload::makeTestPatternPayload();
  payload::setEffects(p, 0, 10, 10);
  TestRun t(p, {seconds(1)}, false);
  EXPECT_TRUE(t.go().completed);
}

TEST(Driver, ClearPictureSparesTheExitByFade) {
  payload::PayloadImage p = payload::makeTestPatternPayload();
  hw::NullHost host;
  hw::VirtualPC pc(host);
  context::ShowContext ctx{p, pc};
  driver::clearPicture(ctx, 10);
  EXPECT_NE(p.picturePixels()[0], 0);
  driver::clearPicture(ctx, 5);
  for (auto v : p.picturePixels()) ASSERT_EQ(v, 0);
}

TEST(Driver, TheSamePayloadAndKeysGiveTheSameRun) {
  payload::PayloadImage p = payload::makeTestPatternPayload();
  payload::setScript(p, "[M 2][Ti 1,112]Hello [Sw 20]world[END]");
  TestRun a(p, {seconds(3)}), b(p, {seconds(3)});
  a.go();
  b.go();
  ASSERT_EQ(a.host.refreshes.size(), b.host.refreshes.size());
  for (std::size_t i = 0; i < a.host.refreshes.size(); ++i) {
    ASSERT_EQ(a.host.refreshes[i].frame, b.host.refreshes[i].frame) << i;
    ASSERT_EQ(a.host.refreshes[i].dac, b.host.refreshes[i].dac) << i;
  }
  ASSERT_EQ(a.host.speaker.size(), b.host.speaker.size());
  EXPECT_EQ(a.host.exitTime_ns, b.host.exitTime_ns);
}

}  // namespace
}  // namespace intro
