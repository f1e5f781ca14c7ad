// The virtual PC on its own, with no show: clock, retrace, ticks, DAC, font plane, speaker, keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "contract/scheduled_keys.h"
#include "hw/bios_fonts.h"
#include "hw/standard_palettes.h"
#include "hw/virtual_pc.h"
#include "recording_host.h"

namespace intro {
namespace {

using hw::Nanos;
using hw::VirtualPC;
using testing::RecordingHost;

// Counts refreshes and keeps only the last one's timing: an hour is 252,310 refreshes, too many
// to keep pictures of.
class RefreshCounter : public hw::Host {
 public:
  void refreshEnded(const hw::RefreshView& v) override {
    ++count;
    last_n = v.n;
    last_end_ns = v.end_ns;
  }
  std::int64_t count = 0;
  std::int64_t last_n = -1;
  Nanos last_end_ns = 0;
};

TEST(VirtualClock, RefreshesKeepTheirRateOverAnHour) {
  RefreshCounter host;
  VirtualPC pc(host);
  pc.advanceTo(3600 * hw::kNanosPerSecond);
  ASSERT_GT(host.count, 250000);
  EXPECT_EQ(host.last_n + 1, host.count);
  // 25,175,000 / (800 x 449) Hz: 14,268.1231 us a refresh, with no drift after an hour.
  const double mean_us =
      static_cast<double>(host.last_end_ns) / 1000.0 / static_cast<double>(host.last_n + 1);
  EXPECT_NEAR(mean_us, 14268.1231, 0.0001);
  EXPECT_EQ(host.last_end_ns, hw::refreshStart_ns(host.last_n + 1));
  EXPECT_EQ(host.count, 252310);  // floor(3600 s / 14.2681231 ms)
}

TEST(VirtualClock, TicksComeAtTheBiosRate) {
  hw::NullHost host;
  VirtualPC pc(host);
  pc.advanceTo(3600 * hw::kNanosPerSecond);
  // 1,193,180 / 65,536 Hz over an hour: 65,543.6 ticks.
  EXPECT_EQ(pc.readTicks(), 65543u);
}

struct TickCounter {
  int calls = 0;
  static void handler(void* self) { ++static_cast<TickCounter*>(self)->calls; }
};

TEST(VirtualClock, TheTickHandlerRunsOncePerTickAndHeldTicksRunWhenInterruptsReturn) {
  hw::NullHost host;
  VirtualPC pc(host);
  TickCounter counter;
  pc.setTickVector({&TickCounter::handler, &counter});
  pc.advanceTo(hw::tickTime_ns(10));
  EXPECT_EQ(counter.calls, 10);
  pc.disableInterrupts();
  pc.advanceTo(hw::tickTime_ns(12));
  EXPECT_EQ(counter.calls, 10);
  EXPECT_EQ(pc.readTicks(), 10u);  // the BIOS count is raised by the same interrupt
  pc.enableInterrupts();
  EXPECT_EQ(counter.calls, 12);
  EXPECT_EQ(pc.readTicks(), 12u);
}

TEST(Retrace, IsLevelTriggered) {
  hw::NullHost host;
  VirtualPC pc(host);
  pc.advanceTo(1'000'000);  // 1 ms: between pulses
  EXPECT_FALSE(pc.inRetrace());
  pc.waitRetrace();
  EXPECT_EQ(pc.now(), hw::refreshStart_ns(1));
  EXPECT_TRUE(pc.inRetrace());
  const Nanos inside = pc.now();
  pc.waitRetrace();  // inside the pulse: returns at once (one status read)
  EXPECT_EQ(pc.now(), inside + hw::kPortAccessCost_ns);
  pc.advanceTo(hw::retracePulseEnd_ns(1));  // the pulse lasts two lines, about 63.6 us
  EXPECT_FALSE(pc.inRetrace());
  EXPECT_NEAR(static_cast<double>(hw::retracePulseEnd_ns(1) - hw::refreshStart_ns(1)), 63555.1,
              1.0);
  pc.waitRetrace();
  EXPECT_EQ(pc.now(), hw::refreshStart_ns(2));
}

// delayCentis counts changes of the tick count.
TEST(DelayCentis, WaitsForTheDescribedNumberOfTickChanges) {
  struct Case {
    std::uint16_t n;
    std::uint32_t ticks;
  };
  const Case cases[] = {{0, 1},         {10, 2},        {100, 19},     {65527, 11927},
                        {65529, 11927}, {65530, 11927}, {65535, 11927}};
  for (const Case& c : cases) {
    hw::NullHost host;
    VirtualPC pc(host);
    pc.delayCentis(c.n);
    EXPECT_EQ(pc.readTicks(), c.ticks) << "n = " << c.n;
    EXPECT_EQ(pc.now(), hw::tickTime_ns(c.ticks)) << "n = " << c.n;
  }
}

TEST(Speaker, ToneDivisorsAndGate) {
  RecordingHost host;
  VirtualPC pc(host);
  pc.setToneFrequency(440);
  EXPECT_EQ(pc.toneDivisor(), 2711);
  pc.setToneFrequency(19);
  EXPECT_EQ(pc.toneDivisor(), 62798);
  pc.setToneFrequency(18);  // no 16-bit quotient: the lowest tone
  EXPECT_EQ(pc.toneDivisor(), 0);
  pc.setToneFrequency(0);  // no division by zero either
  EXPECT_EQ(pc.toneDivisor(), 0);
  EXPECT_FALSE(pc.speakerSounding());
  pc.speakerOn();
  EXPECT_TRUE(pc.speakerSounding());
  pc.setToneFrequency(440);
  pc.speakerOff();
  ASSERT_EQ(host.speaker.size(), 6u);
  EXPECT_EQ(host.speaker[3].on, true);
  EXPECT_EQ(host.speaker[4].divisor, 2711);
  EXPECT_EQ(host.speaker[5].on, false);
}

TEST(Display, BlankingTwiceIsUndoneByOneScreenOn) {
  hw::NullHost host;
  VirtualPC pc(host);
  pc.screenOff();
  pc.screenOff();
  EXPECT_TRUE(pc.screenBlank());
  pc.screenOn();
  EXPECT_FALSE(pc.screenBlank());
}

TEST(Display, TheScreenGoesOffWithTheRegisterWriteAfterItsIndexAndRead) {
  // The retrace pulse begins 0.5 us before or after the write, which comes 2 us in.
  for (const Nanos early_ns : {1'500, 2'500}) {
    RecordingHost host;
    VirtualPC pc(host);
    const Nanos pulse = hw::refreshStart_ns(2);
    pc.advanceTo(pulse - early_ns);
    pc.screenOff();
    ASSERT_EQ(host.refreshes.size(), 2u);
    EXPECT_EQ(host.refreshes[1].blank, early_ns > 2'000) << early_ns;
  }
}

TEST(Display, FontPlaneReadThenWriteLeavesTheScreenUnchanged) {
  hw::NullHost host;
  VirtualPC pc(host);
  const std::vector<std::uint8_t> before(pc.fontPlane().begin(), pc.fontPlane().end());
  std::vector<std::uint8_t> buffer(8192);
  pc.readFontPlane(buffer);
  EXPECT_EQ(buffer, before);
  pc.writeFontPlane(buffer);
  EXPECT_EQ(std::vector<std::uint8_t>(pc.fontPlane().begin(), pc.fontPlane().end()), before);
  // The standard text font stands in 32-byte slots: glyph 'A' rows from the 8x16 font.
  EXPECT_EQ(before[32 * 'A' + 5], hw::biosFont8x16()[16 * 'A' + 5]);
  EXPECT_EQ(before[32 * 'A' + 16], 0);
}

TEST(Display, ModeSetsLoadTheirStandardState) {
  hw::NullHost host;
  VirtualPC pc(host);
  EXPECT_EQ(pc.videoMode(), hw::VideoMode::Text);
  EXPECT_EQ(pc.dac(), hw::textModePalette());
  pc.frameBuffer()[5] = 9;
  pc.setVideoMode(0x13);
  EXPECT_EQ(pc.videoMode(), hw::VideoMode::Graphics);
  EXPECT_EQ(pc.frameBuffer()[5], 0);
  const auto& p = pc.dac();
  EXPECT_EQ(p, hw::mode13Palette());
  // Colour 6 is brown; 31 is white; 32 is blue; 40 red; 248 to 255 black.
  EXPECT_EQ((std::array<int, 3>{p[18], p[19], p[20]}), (std::array<int, 3>{42, 21, 0}));
  EXPECT_EQ(p[3 * 31], 63);
  EXPECT_EQ((std::array<int, 3>{p[96], p[97], p[98]}), (std::array<int, 3>{0, 0, 63}));
  EXPECT_EQ((std::array<int, 3>{p[120], p[121], p[122]}), (std::array<int, 3>{63, 0, 0}));
  EXPECT_EQ(p[3 * 248] + p[3 * 255 + 2], 0);
  pc.setVideoMode(3);
  EXPECT_EQ(pc.textScreen()[0], ' ');
  EXPECT_EQ(pc.textScreen()[1], 0x07);
}

TEST(Dac, RangesSetAndReadBackWithSixBitValues) {
  hw::NullHost host;
  VirtualPC pc(host);
  std::vector<std::uint8_t> all(768, 0x7F);
  pc.setDacRange(0, 256, all);
  EXPECT_EQ(pc.dac()[100], 63);  // the DAC keeps 6 bits
  const std::uint8_t one[3] = {1, 2, 3};
  pc.setDacRange(255, 2, std::span<const std::uint8_t>(one, 3));  // count cut to the colours given
  EXPECT_EQ(pc.dac()[765], 1);
  EXPECT_EQ(pc.dac()[0], 63);
  std::uint8_t back[6];
  pc.readDacRange(255, 2, back);  // the index wraps after 255
  EXPECT_EQ(back[0], 1);
  EXPECT_EQ(back[3], 63);
  // Cost: one index write and three data accesses a colour, 1 us each.
  const Nanos before = pc.now();
  pc.setDacRange(0, 256, all);
  EXPECT_EQ(pc.now() - before, 769 * hw::kPortAccessCost_ns);
}

TEST(Keyboard, PressedDoesNotConsumeAndReadTakesOne) {
  RecordingHost host({1000, 2000, 3000});
  VirtualPC pc(host);
  EXPECT_FALSE(pc.keyPressed());
  pc.advanceTo(5000);
  EXPECT_TRUE(pc.keyPressed());
  EXPECT_TRUE(pc.keyPressed());
  EXPECT_EQ(pc.keysWaiting(), 3u);
  pc.readKey();
  EXPECT_EQ(pc.keysWaiting(), 2u);
  ASSERT_EQ(host.keys.size(), 4u);
  EXPECT_EQ(host.keys[0].t_ns, 1000);  // arrival times as given
  EXPECT_EQ(host.keys[3].event, hw::KeyEvent::Read);
}

// Long operations go in the hardware's steps, each step's change made as the step begins and its
// cost charged after it: a retrace pulse that begins during one shows the steps begun before it.

TEST(LongOperations, APaletteLoadAcrossARetraceShowsTheColoursBegunBeforeIt) {
  RecordingHost host;
  VirtualPC pc(host);
  // The index write (1 us), then 3 us a colour: the pulse begins 1 us into colour 100's writes.
  const Nanos pulse = hw::refreshStart_ns(2);
  const Nanos start = pulse - 1'000 - 100 * 3'000 - 1'000;
  pc.advanceTo(start);
  std::vector<std::uint8_t> load(768);
  for (std::size_t i = 0; i < load.size(); ++i) load[i] = static_cast<std::uint8_t>(40 + i % 7);
  pc.setDacRange(0, 256, load);
  ASSERT_EQ(host.refreshes.size(), 2u);
  ASSERT_EQ(host.refreshes[1].end_ns, pulse);
  const auto& shown = host.refreshes[1].dac;
  const auto& before = hw::textModePalette();
  for (std::size_t i = 0; i < 768; ++i)
    ASSERT_EQ(shown[i], i < 3 * 101 ? load[i] : before[i]) << "component " << i;
  EXPECT_NE(before[3 * 101], load[3 * 101]);
  EXPECT_EQ(pc.now(), start + 769 * hw::kPortAccessCost_ns);  // the cost is the same either way
}

TEST(LongOperations, AFontPlaneWriteAcrossARetraceShowsTheGlyphsBegunBeforeIt) {
  RecordingHost host;
  VirtualPC pc(host);
  // The plane's open registers (10 us), then 16 us a 32-byte glyph: the pulse begins 5 us into
  // glyph 100.
  const Nanos pulse = hw::refreshStart_ns(2);
  const Nanos start = pulse - 10'000 - 100 * 16'000 - 5'000;
  pc.advanceTo(start);
  std::vector<std::uint8_t> blank(8192, 0);
  pc.writeFontPlane(blank);
  ASSERT_EQ(host.refreshes.size(), 2u);
  const auto plane = std::span<const std::uint8_t>(host.refreshes[1].frame).subspan(4000);
  for (std::size_t g = 0; g < 256; ++g) {
    const auto glyph = plane.subspan(32 * g, 16);
    const auto standard = hw::biosFont8x16().subspan(16 * g, 16);
    if (g <= 100)
      EXPECT_TRUE(std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t v) { return v == 0; }))
          << g;
    else
      EXPECT_TRUE(std::equal(glyph.begin(), glyph.end(), standard.begin())) << g;
  }
  EXPECT_EQ(pc.now(), start + 20 * hw::kPortAccessCost_ns + 8192 * hw::kDisplayByteCost_ns);
}

TEST(LongOperations, AFrameCopyAcrossARetraceShowsTheRowsBegunBeforeIt) {
  RecordingHost host;
  VirtualPC pc(host);
  pc.setVideoMode(0x13);
  // 160 us a row: the pulse begins 1 us into row 50.
  const std::int64_t n = hw::refreshAt(pc.now()) + 2;
  const Nanos start = hw::refreshStart_ns(n) - 50 * 160'000 - 1'000;
  pc.advanceTo(start);
  host.refreshes.clear();
  std::vector<std::uint8_t> picture(64000, 9);
  pc.copyToFrame(0, picture);
  ASSERT_FALSE(host.refreshes.empty());
  const auto& shown = host.refreshes.front().frame;
  ASSERT_EQ(host.refreshes.front().end_ns, hw::refreshStart_ns(n));
  EXPECT_EQ(std::count(shown.begin(), shown.end(), 9), 51 * 320);
  EXPECT_EQ(shown[51 * 320 - 1], 9);
  EXPECT_EQ(shown[51 * 320], 0);
  EXPECT_EQ(pc.now(), start + 64000 * hw::kDisplayByteCost_ns);
}

// The video BIOS's mode set, by the cost table: registers, the clear of display memory, the text
// font, the palette, with the screen off throughout.
TEST(ModeSet, CostsWhatItDoesAndTheRefreshesDuringItAreBlank) {
  struct Case {
    std::uint8_t mode;
    Nanos cost_ns;
    hw::VideoMode shown;
  };
  const Case cases[] = {
      // 123 register accesses + 65,536 bytes cleared + 769 palette accesses.
      {0x13, (123 + 769) * hw::kPortAccessCost_ns + 65536 * hw::kDisplayByteCost_ns,
       hw::VideoMode::Graphics},
      // 123 + 32,768 bytes cleared + 20 plane registers and 4,096 font bytes + 769.
      {3, (123 + 20 + 769) * hw::kPortAccessCost_ns + (32768 + 4096) * hw::kDisplayByteCost_ns,
       hw::VideoMode::Text},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    VirtualPC pc(host);
    pc.advanceTo(hw::refreshStart_ns(1) + 1);
    host.refreshes.clear();
    const Nanos start = pc.now();
    pc.setVideoMode(c.mode);
    EXPECT_EQ(pc.now() - start, c.cost_ns) << int{c.mode};
    ASSERT_FALSE(host.refreshes.empty()) << int{c.mode};
    for (const auto& r : host.refreshes) {
      EXPECT_TRUE(r.blank) << int{c.mode} << " refresh " << r.n;
      EXPECT_EQ(r.mode, c.shown) << int{c.mode} << " refresh " << r.n;
    }
    EXPECT_FALSE(pc.screenBlank());
    pc.advanceTo(hw::refreshStart_ns(host.refreshes.back().n + 2));
    EXPECT_FALSE(host.refreshes.back().blank);
  }
  EXPECT_EQ(hw::kModeSetRegisterAccesses, 123);
}

TEST(ModeSet, ClearsTheFrameRowByRowThenLoadsThePalette) {
  RecordingHost host;
  VirtualPC pc(host);
  std::fill_n(pc.frameBuffer().begin(), 64000, 7);
  pc.setVideoMode(0x13);
  // Refresh 0 ends 14,268 us into the set: the registers (123 us), then 160 us a row.
  const auto& r = host.refreshes.at(0);
  const std::size_t rows = (r.end_ns - 123'000 + 159'999) / 160'000;
  EXPECT_EQ(std::count(r.frame.begin(), r.frame.end(), 0), static_cast<long>(320 * rows));
  EXPECT_EQ(r.frame[320 * rows], 7);
  EXPECT_EQ(r.dac, std::vector<std::uint8_t>(hw::textModePalette().begin(),
                                             hw::textModePalette().end()));  // not loaded yet
  EXPECT_EQ(pc.dac(), hw::mode13Palette());
}

TEST(Speaker, ChangesAreStampedAtThePortWriteThatMakesThem) {
  RecordingHost host;
  VirtualPC pc(host);
  pc.advanceTo(1'000'000);
  pc.speakerOn();            // read port 0x61, then write it
  pc.setToneFrequency(440);  // control word, low byte, then the high byte completes the divisor
  pc.speakerOff();
  ASSERT_EQ(host.speaker.size(), 3u);
  EXPECT_EQ(host.speaker[0].t_ns, 1'001'000);
  EXPECT_EQ(host.speaker[1].t_ns, 1'004'000);
  EXPECT_EQ(host.speaker[2].t_ns, 1'006'000);
  EXPECT_EQ(pc.now(), 1'007'000);
}

TEST(Keyboard, KeysEnterTheQueueWhenTheyArriveAndWaitWhileInterruptsAreOff) {
  RecordingHost host({1'000'000, 2'000'000, 3'000'000});
  VirtualPC pc(host);
  pc.advanceTo(1'500'000);
  ASSERT_EQ(host.keys.size(), 1u);  // before the show looks at the keyboard
  EXPECT_EQ(host.keys[0].t_ns, 1'000'000);
  EXPECT_EQ(host.keys[0].event, hw::KeyEvent::Arrived);
  EXPECT_EQ(pc.keysWaiting(), 1u);
  pc.spend(700'000);  // work that the second key's arrival falls in
  ASSERT_EQ(host.keys.size(), 2u);
  EXPECT_EQ(host.keys[1].t_ns, 2'000'000);
  {
    hw::InterruptsOff off(pc);
    pc.spend(1'000'000);  // to 3.2 ms: the third key waits for the interrupts
    EXPECT_EQ(host.keys.size(), 2u);
  }
  ASSERT_EQ(host.keys.size(), 3u);
  EXPECT_EQ(host.keys[2].t_ns, 3'200'000);
  EXPECT_EQ(pc.keysWaiting(), 3u);
}

TEST(Keyboard, AHostThatNamesAKeyItNeverHandsOverDoesNotStopTheClock) {
  struct NamesAKey : hw::Host {
    std::optional<Nanos> nextKeyAt() const override { return 1'000; }
  } host;
  VirtualPC pc(host);
  pc.advanceTo(100'000'000);
  EXPECT_EQ(pc.now(), 100'000'000);
  EXPECT_EQ(pc.keysWaiting(), 0u);
}

TEST(BiosFonts, AreCodePage437) {
  const auto f16 = hw::biosFont8x16();
  const auto f8 = hw::biosFont8x8();
  const auto f14 = hw::biosFont8x14();
  ASSERT_EQ(f8.size(), 2048u);
  ASSERT_EQ(f14.size(), 3584u);
  ASSERT_EQ(f16.size(), 4096u);
  // The space is empty; the full block 0xDB is solid; the smiley at 1 is drawn.
  for (int r = 0; r < 16; ++r) EXPECT_EQ(f16[16 * ' ' + r], 0);
  for (int r = 0; r < 8; ++r) EXPECT_EQ(f8[8 * 0xDB + r], 0xFF);
  int set = 0;
  for (int r = 0; r < 14; ++r) set += f14[14 * 1 + r] != 0;
  EXPECT_GT(set, 4);
  // The three glyphs where code page 865 differs (cent, yen, guillemet) are not the 865 ones.
  EXPECT_NE(f16[16 * 0x9B + 5] | f16[16 * 0x9B + 6], 0);
}

TEST(BiosFonts, RomAddressesGiveEachFont) {
  hw::NullHost host;
  VirtualPC pc(host);
  const auto a8 = pc.romFontAddress(3), a14 = pc.romFontAddress(2), a16 = pc.romFontAddress(6);
  for (int i = 0; i < 2048; ++i) ASSERT_EQ(pc.readFarByte(a8, i), hw::biosFont8x8()[i]);
  for (int i = 0; i < 3584; ++i) ASSERT_EQ(pc.readFarByte(a14, i), hw::biosFont8x14()[i]);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(pc.readFarByte(a16, i), hw::biosFont8x16()[i]);
  EXPECT_EQ(pc.readFarByte(a16, 4096 + 100000), 0);  // outside the ROM
}

}  // namespace
}  // namespace intro

namespace intro {
namespace {

// Keystrokes and Pause presses at fixed times, with the pause changes recorded.
class PauseHost : public hw::Host {
 public:
  explicit PauseHost(contract::ScheduledKeys keys) : keys_(std::move(keys)) {}
  std::optional<hw::KeyArrival> takeKey(Nanos t_ns) override { return keys_.take(t_ns); }
  std::optional<Nanos> nextKeyAt() const override { return keys_.nextAt(); }
  bool moreKeysPossible() const override { return keys_.more(); }
  void pauseChanged(Nanos t_ns, bool paused) override { changes.push_back({t_ns, paused}); }
  std::vector<std::pair<Nanos, bool>> changes;

 private:
  contract::ScheduledKeys keys_;
};

constexpr Nanos sec(double s) { return static_cast<Nanos>(s * 1e9); }

// Given a main flow that counts its retrace waits and a tick handler that counts ticks, when
// Pause comes at 1 s and a key at 2 s, then the main flow stands still from 1 s to 2 s while the
// ticks go on, and the key that ends the pause never reaches the keyboard queue.
TEST(VirtualKeyboard, PauseHoldsTheMainFlowWhileTheTickGoesOn) {
  PauseHost host(contract::ScheduledKeys({sec(2), sec(3)}, {sec(1)}));
  VirtualPC pc(host);
  int ticks = 0;
  pc.setTickVector({[](void* c) { ++*static_cast<int*>(c); }, &ticks});
  std::vector<std::pair<Nanos, int>> waits;  // (time after the wait, ticks by then)
  while (pc.now() < sec(2.5)) {
    pc.waitRetrace();
    waits.push_back({pc.now(), ticks});
    ASSERT_FALSE(pc.keyPressed()) << "the resuming key became a keystroke at " << pc.now();
  }
  ASSERT_EQ(host.changes.size(), 2u);
  EXPECT_EQ(host.changes[0], std::make_pair(sec(1), true));
  EXPECT_EQ(host.changes[1], std::make_pair(sec(2), false));
  // No retrace wait of the main flow ends inside the pause; the one that spans it returns after.
  for (std::size_t i = 1; i < waits.size(); ++i) {
    EXPECT_FALSE(waits[i].first > sec(1) && waits[i].first < sec(2)) << waits[i].first;
    if (waits[i - 1].first <= sec(1) && waits[i].first >= sec(2)) {
      EXPECT_GE(waits[i].second - waits[i - 1].second, 18);  // about 18 ticks in that second
    }
  }
  // The key at 3 s is an ordinary keystroke.
  pc.advanceTo(sec(3));
  EXPECT_TRUE(pc.keyPressed());
}

// Arrivals handed over as they are due (keystrokes, Ctrl+Break), with the pause changes.
class ArrivalHost : public hw::Host {
 public:
  explicit ArrivalHost(std::vector<hw::KeyArrival> arrivals) : arrivals_(std::move(arrivals)) {}
  std::optional<hw::KeyArrival> takeKey(Nanos t_ns) override {
    if (next_ >= arrivals_.size() || arrivals_[next_].t_ns > t_ns) return std::nullopt;
    return arrivals_[next_++];
  }
  std::optional<Nanos> nextKeyAt() const override {
    if (next_ >= arrivals_.size()) return std::nullopt;
    return arrivals_[next_].t_ns;
  }
  bool moreKeysPossible() const override { return next_ < arrivals_.size(); }
  void pauseChanged(Nanos t_ns, bool paused) override { changes.push_back({t_ns, paused}); }
  std::vector<std::pair<Nanos, bool>> changes;

 private:
  std::vector<hw::KeyArrival> arrivals_;
  std::size_t next_ = 0;
};

// Given keystrokes waiting, when Ctrl+Break comes, then the queue holds one keystroke of code 0
// and nothing else, as the BIOS's keyboard interrupt leaves it; a full queue takes it too.
TEST(VirtualKeyboard, CtrlBreakEmptiesTheQueueAndLeavesAZeroKeystroke) {
  std::vector<hw::KeyArrival> arrivals;
  for (int i = 0; i < 16; ++i) arrivals.push_back({sec(0.1) + i, 0x1E61});  // a, one too many
  arrivals.push_back({sec(0.2), 0x1C0D, false, true});
  ArrivalHost host(arrivals);
  VirtualPC pc(host);
  pc.advanceTo(sec(0.15));
  EXPECT_EQ(pc.keysWaiting(), VirtualPC::kKeyboardQueueCapacity);
  pc.advanceTo(sec(0.3));
  ASSERT_EQ(pc.keysWaiting(), 1u);
  EXPECT_EQ(pc.readKey(), 0u);
}

// Inside a pause Ctrl+Break only resumes, as every key does there.
TEST(VirtualKeyboard, CtrlBreakInsideAPauseOnlyResumes) {
  ArrivalHost host({{sec(0.1), 0, true}, {sec(0.2), 0, false, true}});
  VirtualPC pc(host);
  pc.advanceTo(sec(0.5));
  ASSERT_EQ(host.changes.size(), 2u);
  EXPECT_EQ(host.changes[1], std::make_pair(sec(0.2), false));
  EXPECT_EQ(pc.keysWaiting(), 0u);
}

// A Pause with no key ever after does not hang a run that has no keyboard.
TEST(VirtualKeyboard, PauseWithNoKeyToComeEnds) {
  PauseHost host(contract::ScheduledKeys({}, {sec(0.5)}));
  VirtualPC pc(host);
  pc.advanceTo(sec(1));
  EXPECT_EQ(pc.now(), sec(1));
  ASSERT_EQ(host.changes.size(), 2u);
}

}  // namespace
}  // namespace intro
