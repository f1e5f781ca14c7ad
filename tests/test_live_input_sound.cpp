// The live player's keyboard rules, the speaker-event queue to the audio thread and the pacing of
// the sound. No display or audio device is needed.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <thread>
#include <vector>

#include "keyboard/bios_keystrokes.h"
#include "live/audio_pacing.h"
#include "live/spsc_queue.h"
#include "live/volume_control.h"
#include "sound/sound_splice.h"
#include "sound/speaker_synth.h"

namespace intro::live {

using namespace keyboard;  // key presses and the keystrokes they make

namespace {

struct KeyCase {
  const char* name;
  int usage;
  char32_t character;
  KeyModifiers mods;
  std::optional<std::uint16_t> code;
};

TEST(LiveKeystrokes, KeysGiveTheCodesThePlainBiosServiceReported) {
  const KeyCase cases[] = {
      {"Enter", usb::kEnter, U'\r', {}, 0x1C0D},
      {"keypad Enter", usb::kKeypadEnter, U'\r', {}, 0x1C0D},
      {"Escape", usb::kEscape, 0x1B, {}, 0x011B},
      {"Space", usb::kSpace, U' ', {}, 0x3920},
      {"a", usb::kA, U'a', {}, 0x1E61},
      {"Shift+a", usb::kA, U'a', {true, false, false}, 0x1E41},
      {"Ctrl+c", usb::kA + 2, U'c', {false, true, false}, 0x2E03},
      {"Alt+x", usb::kA + 23, U'x', {false, false, true}, 0x2D00},
      {"z", usb::kZ, U'z', {}, 0x2C7A},
      {"1", usb::k1, U'1', {}, 0x0231},
      {"0", usb::k0, U'0', {}, 0x0B30},
      {"F1", usb::kF1, 0, {}, 0x3B00},
      {"F10", usb::kF10, 0, {}, 0x4400},
      {"Up", 82, 0, {}, 0x4800},
      {"Delete", 76, 0x7F, {}, 0x5300},
      {"keypad 5", 93, 0, {}, 0x4C00},
      {"Backspace", usb::kBackspace, 0x08, {}, 0x0E08},
      {"a key the PC keyboard lacked", 0x80, 0, {}, 0x0000},
      // Keys that make no keystroke.
      {"F11", usb::kF11, 0, {}, std::nullopt},
      {"F12", usb::kF12, 0, {}, std::nullopt},
      {"Alt+Enter", usb::kEnter, U'\r', {false, false, true}, std::nullopt},
      {"left Shift", 225, 0, {true, false, false}, std::nullopt},
      {"right Ctrl", 228, 0, {false, true, false}, std::nullopt},
      {"left Alt", 226, 0, {false, false, true}, std::nullopt},
      {"right Windows key", usb::kRightGui, 0, {}, std::nullopt},
      {"Caps Lock", usb::kCapsLock, 0, {}, std::nullopt},
      {"Num Lock", usb::kNumLock, 0, {}, std::nullopt},
      {"Print Screen", usb::kPrintScreen, 0, {}, std::nullopt},
      {"Pause", usb::kPause, 0, {}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(biosKeystroke(c.usage, c.character, c.mods), c.code) << c.name;
}

TEST(LiveKeystrokes, WindowCommandsAreTheWindowsOwnKeys) {
  struct CommandCase {
    const char* name;
    int usage;
    char32_t character;
    KeyModifiers mods;
    WindowCommand command;
  };
  const KeyModifiers shift{true, false, false}, ctrl{false, true, false}, alt{false, false, true};
  const CommandCase cases[] = {
      {"F11", usb::kF11, 0, {}, WindowCommand::ToggleFullScreen},
      {"Alt+Enter", usb::kEnter, U'\r', alt, WindowCommand::ToggleFullScreen},
      {"Shift+F12", usb::kF12, 0, shift, WindowCommand::SaveScreenshot},
      {"F1", usb::kF1, 0, {}, WindowCommand::ToggleHelp},
      {"Shift+/ (?)", usb::kSlash, U'/', shift, WindowCommand::ToggleHelp},
      {"a key of its own for ?", 16, U'?', {}, WindowCommand::ToggleHelp},
      {"volume up", usb::kVolumeUp, 0, {}, WindowCommand::VolumeUp},
      {"volume down", usb::kVolumeDown, 0, {}, WindowCommand::VolumeDown},
      {"mute", usb::kMute, 0, {}, WindowCommand::ToggleMute},
      // The PC's keys.
      {"Enter", usb::kEnter, U'\r', {}, WindowCommand::None},
      {"F10", usb::kF10, 0, {}, WindowCommand::None},
      {"/", usb::kSlash, U'/', {}, WindowCommand::None},
      {"Ctrl+F1", usb::kF1, 0, ctrl, WindowCommand::None},
      {"Alt+F1", usb::kF1, 0, alt, WindowCommand::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(windowCommandOf(c.usage, c.character, c.mods), c.command) << c.name;
}

TEST(LiveKeystrokes, EveryLetterAndDigitHasItsOwnScanCode) {
  std::set<std::uint8_t> seen;
  for (int usage = usb::kA; usage <= usb::k0; ++usage) {
    const auto code = biosKeystroke(usage, 0, {});
    ASSERT_TRUE(code.has_value()) << usage;
    EXPECT_NE(*code >> 8, 0) << usage;
    EXPECT_TRUE(seen.insert(static_cast<std::uint8_t>(*code >> 8)).second) << usage;
  }
  EXPECT_EQ(kPcScanCodes[100], 0x56);  // the table runs to its last entry
}

TEST(LiveVolume, StepsStayInRangeAndMutingKeepsTheVolume) {
  VolumeControl v({50, false});
  EXPECT_EQ(v.step(1), "Volume 55 %");
  EXPECT_DOUBLE_EQ(v.gain(), 0.55);
  EXPECT_EQ(v.toggleMute(), "Sound off (Volume 55 %)");
  EXPECT_EQ(v.gain(), 0.0);
  EXPECT_EQ(v.level(), (SoundLevel{55, true}));
  EXPECT_EQ(v.step(-2), "Volume 45 %");  // a volume key brings the sound back
  EXPECT_EQ(v.step(-100), "Volume 0 %");
  EXPECT_EQ(v.step(3), "Volume 15 %");
  EXPECT_EQ(v.step(100), "Volume 100 %");
  EXPECT_EQ(VolumeControl({250, false}).level().volume_percent, 100);
}

TEST(LiveSpeakerQueue, KeepsOrderRefusesWhenFullAndWrapsAround) {
  SpscQueue<int, 4> q;
  EXPECT_FALSE(q.peek());
  for (int round = 0; round < 3; ++round) {  // the indexes pass the capacity several times
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(q.push(10 * round + i));
    EXPECT_FALSE(q.push(99));
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(q.peek(), 10 * round + i);
      q.pop();
    }
    EXPECT_FALSE(q.peek());
    q.pop();  // popping an empty queue changes nothing
    EXPECT_FALSE(q.peek());
  }
}

TEST(LiveSpeakerQueue, HandsEveryEventAcrossThreadsInOrder) {
  SpscQueue<sound::SpeakerEvent, 64> q;
  constexpr int kEvents = 200000;
  std::thread producer([&] {
    for (int i = 0; i < kEvents;) {
      if (q.push({i, (i & 1) != 0, static_cast<std::uint16_t>(i)})) ++i;
    }
  });
  int expected = 0;
  while (expected < kEvents) {
    if (auto e = q.peek()) {
      ASSERT_EQ(e->t_ns, expected);
      ASSERT_EQ(e->divisor, static_cast<std::uint16_t>(expected));
      q.pop();
      ++expected;
    }
  }
  producer.join();
}

constexpr hw::Nanos ms(double v) { return static_cast<hw::Nanos>(v * 1e6); }

struct PacingCase {
  const char* name;
  hw::Nanos position, buffer, dueNow, showReached;
  AudioAction action;
  hw::Nanos skipTo;
  hw::Nanos lead = kAudioLead_ns;
};

TEST(LiveAudioPacing, SoundStaysAFixedLeadAheadOfThePicture) {
  const hw::Nanos buf = ms(10.7);
  const PacingCase cases[] = {
      {"in step", ms(1000) + kAudioLead_ns - buf, buf, ms(1000), ms(1100), AudioAction::Render, 0},
      {"in step with PulseAudio's lead", ms(1000) + kPulseAudioLead_ns - buf, buf, ms(1000),
       ms(1100), AudioAction::Render, 0, kPulseAudioLead_ns},
      {"far ahead of PulseAudio's lead: silence", ms(1000) + kPulseAudioLead_ns + ms(45), buf,
       ms(1000), ms(1050), AudioAction::Silence, 0, kPulseAudioLead_ns},
      {"slightly ahead", ms(1000), buf, ms(1000), ms(1010), AudioAction::Render, 0},
      {"slightly behind", ms(920), buf, ms(1000), ms(1010), AudioAction::Render, 0},
      {"the show a little late: the note goes on", ms(1000), buf, ms(1030), ms(950),
       AudioAction::Render, 0},
      {"the show stalled", ms(1000), buf, ms(1100), ms(850), AudioAction::Silence, 0},
      {"far behind: skip to the lead", ms(500), buf, ms(1000), ms(1100),
       AudioAction::SkipThenRender, ms(1000) + kAudioLead_ns - buf},
      {"far behind a show that is not that far: skip to the show", ms(500), buf, ms(1000), ms(1010),
       AudioAction::SkipThenRender, ms(1010) - buf},
      {"very far behind: skip one second at most", ms(0), buf, ms(5000), ms(5010),
       AudioAction::SkipThenRender, kAudioMaxSkip_ns},
      {"at the start", 0, buf, ms(1), 0, AudioAction::Render, 0},
  };
  for (const auto& c : cases) {
    const AudioPlan plan = planAudioBuffer(c.position, c.buffer, c.dueNow, c.showReached, c.lead);
    EXPECT_EQ(plan.action, c.action) << c.name;
    if (c.action == AudioAction::SkipThenRender) {
      EXPECT_EQ(plan.skipTo_ns, c.skipTo) << c.name;
    }
  }
  // A buffer of 2,048 samples less the lead, plus what the sound server holds before it (about
  // 35 ms, and 10 ms in the sink, as PulseAudio reports it under load), stays within the 60 ms
  // the sound may trail the picture.
  EXPECT_LE(ms(2048 / 48.0) - kAudioLead_ns + ms(35) + ms(10), ms(60));
  // With the 85 ms stream buffer asked of PulseAudio it holds about 63 ms (and up to 18 ms in the
  // sink): still within 60 ms, and the sound never comes before its picture.
  EXPECT_LE(ms(2048 / 48.0) - kPulseAudioLead_ns + ms(63) + ms(18), ms(60));
  EXPECT_GE(ms(2048 / 48.0) - kPulseAudioLead_ns + ms(63), 0);
}

// Sound stopping in mid-wave and coming back: no step between samples larger than a fade's.
TEST(LiveSoundSplice, AStallFadesOutAndTheSoundFadesBackIn) {
  constexpr int kFade = 72;
  sound::SoundSplice splice(kFade);
  std::vector<float> played;
  auto play = [&](float level, bool silence, bool jump = false) {
    std::vector<float> buffer(512, level);
    if (jump) splice.breakHere();
    if (silence)
      splice.silence(buffer.data(), 512);
    else
      splice.play(buffer.data(), 512);
    played.insert(played.end(), buffer.begin(), buffer.end());
  };
  play(0.8f, false);
  play(0.8f, true);  // the show stalled
  play(0.8f, true);
  play(-0.6f, false);       // it goes on
  play(0.7f, false, true);  // sound dropped to catch up
  float largest = 0.0f;
  for (std::size_t i = 1; i < played.size(); ++i)
    largest = std::max(largest, std::abs(played[i] - played[i - 1]));
  EXPECT_LE(largest, 1.3f / kFade + 1e-5f);
  EXPECT_FLOAT_EQ(played[512 + kFade], 0.0f);       // silent after the fade out
  EXPECT_FLOAT_EQ(played[3 * 512 + kFade], -0.6f);  // the sound in full after the fade in
  EXPECT_FLOAT_EQ(played[4 * 512 + kFade], 0.7f);
  EXPECT_FLOAT_EQ(played[511], 0.8f);  // unbroken sound is left alone
}

}  // namespace
}  // namespace intro::live
