// The libretro core, driven by a front end of the tests' own (libretro_frontend.h) as RetroArch
// or Kodi drive it: each retro_run is one refresh, and what it shows and sounds is what the
// headless run of the same show and keys traces (every refresh's checksums, every speaker change
// as sound); save states restored and run on give exactly the refreshes and sound of a run
// without them; bad content and bad states are refused and change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "builtin_show/builtin_show.h"
#include "contract/scheduled_keys.h"
#include "description/show_source.h"
#include "description/starter_show.h"
#include "driver/show_run.h"
#include "headless/headless_run.h"
#include "libretro/displayed_refresh.h"
#include "libretro/save_state.h"
#include "libretro_frontend.h"
#include "media/refresh_checksums.h"
#include "media/refresh_image.h"
#include "payload/payload_builder.h"
#include "sound/speaker_synth.h"
#include "test_folder.h"

namespace intro {
namespace {

using libretro::DisplayedRefresh;
namespace retro = libretro::retro;
using testing::LibretroFrontEnd;
namespace fs = std::filesystem;

// A short show: the prompt slides away, the picture wipes in, a tune plays, the band scrolls; a
// key ends it through a wipe.
payload::PayloadImage shortShow() {
  payload::PayloadImage p = payload::makeTestPatternPayload();
  setEffects(p, 2, 2, 1);
  setScript(p, "[M 2]ab[END]");
  const payload::NoteBytes notes[] = {{4, 0x10, 48}, {4, 0x50, 96}, {5, 0x30, 24}, {3, 0x80, 60}};
  setTune(p, notes);
  return p;
}

// What the core showed at one frame: the video memory's checksums (as a trace records them) and
// the picture's (its R, G, B bytes, as media::refreshToRgb gives them).
struct Shown {
  bool graphics = false;
  bool blank = false;
  std::uint32_t frame = 0, dac = 0, rgb = 0;
  unsigned width = 0, height = 0;
  bool operator==(const Shown&) const = default;
};

std::uint32_t rgbCrc(const std::vector<std::uint32_t>& xrgb) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(3 * xrgb.size());
  for (std::uint32_t p : xrgb) {
    rgb.push_back(static_cast<std::uint8_t>(p >> 16));
    rgb.push_back(static_cast<std::uint8_t>(p >> 8));
    rgb.push_back(static_cast<std::uint8_t>(p));
  }
  return media::crc32Of(rgb);
}

Shown shownBy(LibretroFrontEnd& fe) {
  const auto m = fe.videoMemory();
  EXPECT_EQ(m.size(), DisplayedRefresh::kBytes);
  Shown s;
  s.graphics = m[DisplayedRefresh::kModeAt] == 0x13;
  s.blank = m[DisplayedRefresh::kBlankAt] != 0;
  s.frame = s.graphics
                ? media::crc32Of(m.subspan(DisplayedRefresh::kFrameAt, 64000))
                : media::crc32Of(m.subspan(DisplayedRefresh::kTextAt,
                                           DisplayedRefresh::kDacAt - DisplayedRefresh::kTextAt));
  s.dac = media::crc32Of(m.subspan(DisplayedRefresh::kDacAt, 768));
  s.rgb = rgbCrc(fe.picture);
  s.width = fe.width;
  s.height = fe.height;
  return s;
}

// Keys for the core and for the headless run: at the frames (refreshes) they are pressed at.
struct Presses {
  std::vector<std::int64_t> keys;    // a controller button
  std::vector<std::int64_t> pauses;  // the keyboard's Pause key
};

// Runs frames with the presses, until the core asks to be closed or after maxFrames; returns
// what each frame showed.
std::vector<Shown> play(LibretroFrontEnd& fe, const Presses& presses, std::int64_t from,
                        std::int64_t to) {
  std::vector<Shown> shown;
  for (std::int64_t f = from; f < to && !fe.shutdownAsked; ++f) {
    const auto at = [f](const std::vector<std::int64_t>& list) {
      return std::find(list.begin(), list.end(), f) != list.end();
    };
    at(presses.keys) ? fe.hold(retro::kDeviceJoypad, retro::kJoypadA)
                     : fe.release(retro::kDeviceJoypad, retro::kJoypadA);
    at(presses.pauses) ? fe.hold(retro::kDeviceKeyboard, retro::key::kPause)
                       : fe.release(retro::kDeviceKeyboard, retro::key::kPause);
    fe.run();
    shown.push_back(shownBy(fe));
  }
  return shown;
}

// The headless run of the same show and presses: its trace's refresh records, the picture of
// every refresh and the sound of its speaker changes, as the core plays it.
struct Reference {
  std::vector<Shown> refreshes;
  std::vector<std::int16_t> sound;
  hw::Nanos end_ns = 0;
};

class ReferenceHost : public hw::Host {
 public:
  ReferenceHost(const Presses& p) : keys_(times(p.keys), times(p.pauses)) {}
  static std::vector<hw::Nanos> times(const std::vector<std::int64_t>& frames) {
    std::vector<hw::Nanos> t;
    for (auto f : frames) t.push_back(hw::refreshStart_ns(f));
    return t;
  }
  void refreshEnded(const hw::RefreshView& v) override {
    media::refreshToRgb(v, image_);
    rgb.push_back({image_.width, image_.height, media::crc32Of(image_.rgb)});
  }
  void speakerChanged(hw::Nanos t, bool on, std::uint16_t divisor) override {
    speaker.push_back({t, on, divisor});
  }
  std::optional<hw::KeyArrival> takeKey(hw::Nanos t) override { return keys_.take(t); }
  std::optional<hw::Nanos> nextKeyAt() const override { return keys_.nextAt(); }
  bool moreKeysPossible() const override { return keys_.more(); }
  struct Picture {
    int width, height;
    std::uint32_t crc;
  };
  std::vector<Picture> rgb;
  std::vector<sound::SpeakerEvent> speaker;

 private:
  contract::ScheduledKeys keys_;
  media::RgbImage image_;
};

// flatFrom: the refresh from which the speaker is flat (-1: the cone throughout).
Reference reference(const contract::LoadedShow& show, const Presses& presses,
                    const fs::path& folder, std::int64_t flatFrom = -1) {
  fs::create_directories(folder);
  headless::HeadlessOptions options;
  options.keyTimes = ReferenceHost::times(presses.keys);
  options.pauseTimes = ReferenceHost::times(presses.pauses);
  options.tracePath = (folder / "trace.jsonl").string();
  options.force = true;
  const auto result = headless::runHeadless(show, options);
  EXPECT_EQ(result.outcome.status, contract::Status::Ok) << result.outcome.message;

  Reference ref;
  ref.end_ns = result.end_ns;
  std::ifstream trace(options.tracePath);
  for (std::string line; std::getline(trace, line);) {
    long long n = 0;
    char mode[16] = {}, blank[8] = {};
    unsigned frame = 0, dac = 0;
    if (std::sscanf(
            line.c_str(),
            R"({"type":"refresh","n":%lld,"t_us":%*[0-9],"mode":"%15[a-z]","blank":%7[a-z],)"
            R"("frame_crc32":"%x","dac_crc32":"%x"})",
            &n, mode, blank, &frame, &dac) != 5)
      continue;
    EXPECT_EQ(n, static_cast<long long>(ref.refreshes.size()));
    Shown s;
    s.graphics = std::string_view(mode) == "graphics";
    s.blank = std::string_view(blank) == "true";
    s.frame = frame;
    s.dac = dac;
    ref.refreshes.push_back(s);
  }
  // The pictures and the speaker, from the same run on a host that keeps them.
  ReferenceHost host(presses);
  driver::ShowRun run(show.image, host, show.startScreen);
  run.run();
  EXPECT_EQ(host.rgb.size(), ref.refreshes.size());
  for (std::size_t i = 0; i < std::min(host.rgb.size(), ref.refreshes.size()); ++i) {
    ref.refreshes[i].rgb = host.rgb[i].crc;
    ref.refreshes[i].width = static_cast<unsigned>(host.rgb[i].width);
    ref.refreshes[i].height = static_cast<unsigned>(host.rgb[i].height);
  }
  // The sound up to the end of the refresh in which the show ended, as the core makes it.
  sound::SpeakerSynth synth(48000, sound::SpeakerFilter::Cone);
  for (const auto& e : host.speaker) synth.push(e);
  std::vector<float> samples;
  if (flatFrom >= 0) {
    synth.renderUntil(hw::refreshStart_ns(flatFrom), samples);
    synth.setFilter(sound::SpeakerFilter::Flat);
  }
  synth.renderUntil(hw::refreshStart_ns(hw::refreshAt(ref.end_ns) + 1), samples);
  for (float s : samples)
    ref.sound.push_back(
        static_cast<std::int16_t>(std::lround(std::clamp(s * 0.5f, -1.0f, 1.0f) * 32767.0f)));
  return ref;
}

contract::LoadedShow builtinLoaded() {
  return {builtin_show::builtinShow(), hw::makeDosPromptScreen("INTRO"), "built-in show"};
}

// A show written to a payload image file, loaded as the core and the command line load it.
struct ShowFile {
  explicit ShowFile(const payload::PayloadImage& image, const std::string& name = "SHORT.intro")
      : folder(testing::testFolder("libretro")), path(folder / name) {
    fs::create_directories(folder);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.bytes.data()), image.bytes.size());
    show = {image, hw::makeDosPromptScreen("INTRO " + name), name};
  }
  ~ShowFile() { fs::remove_all(folder); }
  fs::path folder, path;
  contract::LoadedShow show;
};

void expectSameRun(const std::vector<Shown>& core, const Reference& ref) {
  ASSERT_EQ(core.size(), ref.refreshes.size() + 1)
      << "one frame a refresh, and the frame in which the show ended";
  for (std::size_t f = 0; f < ref.refreshes.size(); ++f)
    ASSERT_EQ(core[f], ref.refreshes[f]) << "refresh " << f;
}

// ---- what the core says of itself ----

TEST(LibretroCore, DescribesItselfAsTheFrontEndsAsk) {
  LibretroFrontEnd fe;
  EXPECT_EQ(fe.retro_api_version(), 1u);
  retro_system_info info{};
  fe.retro_get_system_info(&info);
  EXPECT_STREQ(info.library_name, "intro");
  EXPECT_STREQ(info.valid_extensions, "intro|exe|bin|txt");
  EXPECT_TRUE(info.need_fullpath);
  EXPECT_EQ(fe.optionKeys,
            std::vector<std::string>{"intro_speaker_filter=Speaker filter; cone|flat"});
  ASSERT_TRUE(fe.load(nullptr));
  EXPECT_NEAR(fe.av.timing.fps, 70.0863, 1e-4);
  EXPECT_EQ(fe.av.timing.sample_rate, 48000.0);
  EXPECT_EQ(fe.av.geometry.base_width, 720u);  // the DOS prompt, in text mode
  EXPECT_EQ(fe.av.geometry.base_height, 400u);
  EXPECT_EQ(fe.av.geometry.max_width, 720u);
  EXPECT_EQ(fe.av.geometry.max_height, 400u);
  EXPECT_FLOAT_EQ(fe.av.geometry.aspect_ratio, 4.0f / 3.0f);
  EXPECT_EQ(fe.retro_serialize_size(), libretro::kStateBytes);
}

// ---- playing ----

TEST(LibretroCore, PlaysTheBuiltInShowAsTheHeadlessTraceHasIt) {
  const Presses presses{{700}, {}};  // a button at 10 s
  const Reference ref = reference(builtinLoaded(), presses, testing::testFolder("libretro"));
  LibretroFrontEnd fe;
  ASSERT_TRUE(fe.load(nullptr));
  const auto shown = play(fe, presses, 0, 5000);
  EXPECT_TRUE(fe.shutdownAsked) << "the show's end closes the content";
  expectSameRun(shown, ref);
  ASSERT_GE(fe.sound.size(), ref.sound.size());
  EXPECT_TRUE(std::equal(ref.sound.begin(), ref.sound.end(), fe.sound.begin()));
  EXPECT_TRUE(fe.stereoAlike);
  EXPECT_FALSE(fe.singleSamples);
  // The text screen, then the picture: the change of size announced once.
  ASSERT_FALSE(fe.geometries.empty());
  EXPECT_EQ(fe.geometries.front().base_width, 320u);
  EXPECT_EQ(fe.geometries.front().base_height, 200u);
  EXPECT_FLOAT_EQ(fe.geometries.front().aspect_ratio, 4.0f / 3.0f);
  fs::remove_all(testing::testFolder("libretro"));
}

TEST(LibretroCore, PausePlaysAsInTheHeadlessRun) {
  ShowFile file(shortShow());
  // Pause at 3 s, a key 2 s later lets the show go on, a key at 8 s ends it.
  const Presses presses{{350, 560}, {210}};
  const Reference ref = reference(file.show, presses, file.folder / "ref");
  LibretroFrontEnd fe;
  ASSERT_TRUE(fe.load(file.path.c_str()));
  const auto shown = play(fe, presses, 0, 3000);
  expectSameRun(shown, ref);
  EXPECT_TRUE(std::equal(ref.sound.begin(), ref.sound.end(), fe.sound.begin()));
}

TEST(LibretroCore, TheFlatSpeakerIsACoreOptionFromTheStartOrFromAFrameOn) {
  ShowFile file(shortShow());
  const Presses presses{{300}, {}};
  for (const std::int64_t flatFrom : {0, 120}) {
    const Reference ref = reference(file.show, presses, file.folder / "ref", flatFrom);
    LibretroFrontEnd fe;
    if (flatFrom == 0) fe.options["intro_speaker_filter"] = "flat";
    ASSERT_TRUE(fe.load(file.path.c_str()));
    play(fe, presses, 0, flatFrom);
    fe.options["intro_speaker_filter"] = "flat";
    fe.optionsChanged = true;
    play(fe, presses, flatFrom, 3000);
    ASSERT_GE(fe.sound.size(), ref.sound.size());
    EXPECT_TRUE(std::equal(ref.sound.begin(), ref.sound.end(), fe.sound.begin())) << flatFrom;
  }
}

TEST(LibretroCore, ModifierAndLockKeysAreNoKeystrokesOtherKeysAre) {
  ShowFile file(shortShow());
  LibretroFrontEnd fe;
  ASSERT_TRUE(fe.load(file.path.c_str()));
  for (unsigned k : {retro::key::kLeftShift, retro::key::kRightCtrl, retro::key::kLeftAlt,
                     retro::key::kCapsLock, retro::key::kNumLock, retro::key::kF1 + 11})
    fe.hold(retro::kDeviceKeyboard, k);
  for (int f = 0; f < 600; ++f) fe.run();
  EXPECT_FALSE(fe.shutdownAsked) << "the show ended on a key the BIOS does not report";
  fe.down.clear();
  fe.hold(retro::kDeviceKeyboard, 'q');
  for (int f = 0; f < 1400 && !fe.shutdownAsked; ++f) fe.run();
  EXPECT_TRUE(fe.shutdownAsked);
}

TEST(LibretroCore, AltPauseHoldsThePlayerUntilAltPauseAgain) {
  ShowFile file(shortShow());
  const Presses none;
  LibretroFrontEnd plain;
  ASSERT_TRUE(plain.load(file.path.c_str()));
  const auto straight = play(plain, none, 0, 400);
  const std::vector<std::int16_t> straightSound = plain.sound;
  plain.unload();

  LibretroFrontEnd fe;
  ASSERT_TRUE(fe.load(file.path.c_str()));
  auto shown = play(fe, none, 0, 200);
  const std::size_t soundBefore = fe.sound.size();
  fe.hold(retro::kDeviceKeyboard, retro::key::kLeftAlt);
  fe.hold(retro::kDeviceKeyboard, retro::key::kPause);
  for (int f = 0; f < 50; ++f) {
    fe.run();
    EXPECT_EQ(shownBy(fe), shown.back()) << "held frame " << f;
    EXPECT_TRUE(fe.duped);
  }
  EXPECT_EQ(fe.sound.back(), 0) << "the held player is silent";
  // A button while held is nothing; Alt+Pause again goes on where the player stood.
  fe.release(retro::kDeviceKeyboard, retro::key::kPause);
  fe.hold(retro::kDeviceJoypad, retro::kJoypadB);
  fe.run();
  fe.down.clear();
  fe.run();
  fe.hold(retro::kDeviceKeyboard, retro::key::kRightAlt);
  fe.hold(retro::kDeviceKeyboard, retro::key::kPause);
  fe.run();
  fe.down.clear();
  EXPECT_EQ(shownBy(fe), straight[200]);
  const auto after = play(fe, none, 201, 400);
  EXPECT_TRUE(std::equal(after.begin(), after.end(), straight.begin() + 201));
  EXPECT_FALSE(fe.shutdownAsked);
  // The sound after the hold is the sound without it, later by the held frames (past its fade
  // back in, 72 samples).
  const auto held = static_cast<std::ptrdiff_t>(fe.sound.size() - straightSound.size());
  const auto resumed = static_cast<std::ptrdiff_t>(soundBefore) + 100;
  EXPECT_TRUE(std::equal(straightSound.begin() + resumed, straightSound.end(),
                         fe.sound.begin() + held + resumed));
}

// ---- content ----

TEST(LibretroCore, PlaysAShowDescriptionBuiltInMemory) {
  const fs::path folder = testing::testFolder("libretro");
  ASSERT_TRUE(
      std::holds_alternative<std::vector<std::string>>(description::writeStarterShow(folder)));
  const fs::path description = folder / "show.txt";
  auto source = description::loadShowSource(description.string());
  ASSERT_TRUE(std::holds_alternative<description::ShowSource>(source));
  const contract::LoadedShow show{std::get<description::ShowSource>(source).image,
                                  hw::makeDosPromptScreen("INTRO show.txt"), "show.txt"};
  const Presses presses{{420}, {}};
  const Reference ref = reference(show, presses, folder / "ref");
  LibretroFrontEnd fe;
  ASSERT_TRUE(fe.load(description.c_str()));
  expectSameRun(play(fe, presses, 0, 3000), ref);
  fs::remove_all(folder);
}

TEST(LibretroCore, RefusesWhatIsNoShowAndSaysWhy) {
  const fs::path folder = testing::testFolder("libretro");
  fs::create_directories(folder);
  std::ofstream(folder / "notes.bin") << "not a show";
  std::ofstream(folder / "show.txt") << "picture = missing.png\n";
  struct Case {
    fs::path path;
    std::string says;
  };
  for (const Case& c :
       {Case{folder / "notes.bin", "not a show"}, Case{folder / "absent.intro", "absent.intro"},
        Case{folder / "show.txt", "show.txt"}}) {
    LibretroFrontEnd fe;
    EXPECT_FALSE(fe.load(c.path.c_str())) << c.path;
    ASSERT_EQ(fe.messages.size(), 1u) << c.path;
    EXPECT_NE(fe.messages[0].find(c.says), std::string::npos) << fe.messages[0];
    ASSERT_FALSE(fe.log.empty());
    EXPECT_NE(fe.log.back().find(c.says), std::string::npos) << fe.log.back();
  }
  fs::remove_all(folder);
}

// ---- save states ----

TEST(LibretroCore, AStateRestoredAndRunOnGivesTheSameRefreshesAndSound) {
  ShowFile file(shortShow());
  const Presses presses{{500, 640}, {250}};  // a pause and its resuming key, then the end
  LibretroFrontEnd fe;
  ASSERT_TRUE(fe.load(file.path.c_str()));
  for (const std::int64_t at : {0, 1, 120, 260, 600}) {  // at the start, in the pause, past it
    fe.retro_reset();
    fe.sound.clear();
    fe.shutdownAsked = false;
    play(fe, presses, 0, at);
    const auto state = fe.save();
    ASSERT_FALSE(state.empty());
    const std::size_t soundAt = fe.sound.size();
    const auto first = play(fe, presses, at, 1500);
    const std::vector<std::int16_t> firstSound(
        fe.sound.begin() + static_cast<std::ptrdiff_t>(soundAt), fe.sound.end());
    ASSERT_TRUE(fe.restore(state)) << at;
    fe.shutdownAsked = false;
    fe.sound.resize(soundAt);
    const auto again = play(fe, presses, at, 1500);
    EXPECT_EQ(first, again) << "restored at " << at;
    EXPECT_TRUE(std::equal(firstSound.begin(), firstSound.end(),
                           fe.sound.begin() + static_cast<std::ptrdiff_t>(soundAt)))
        << "restored at " << at;
  }
}

TEST(LibretroCore, AStateLoadsIntoAFreshCoreOfTheSameShow) {
  ShowFile file(shortShow());
  const Presses presses{{450}, {}};
  std::vector<std::uint8_t> state;
  std::vector<Shown> after;
  {
    LibretroFrontEnd fe;
    ASSERT_TRUE(fe.load(file.path.c_str()));
    play(fe, presses, 0, 300);
    state = fe.save();
    after = play(fe, presses, 300, 1500);
  }
  LibretroFrontEnd fe;
  ASSERT_TRUE(fe.load(file.path.c_str()));
  play(fe, presses, 0, 20);
  ASSERT_TRUE(fe.restore(state));
  EXPECT_EQ(play(fe, presses, 300, 1500), after);
}

// Run-ahead as RetroArch does it: each frame is run, saved, run n more times (the last one is
// shown) and the state loaded back. The refreshes each frame really ran through are those of a
// run without run-ahead.
class RunAhead : public ::testing::TestWithParam<int> {};

TEST_P(RunAhead, SeesTheRunWithoutIt) {
  ShowFile file(shortShow());
  const Presses presses{{400}, {150}};
  LibretroFrontEnd plain;
  ASSERT_TRUE(plain.load(file.path.c_str()));
  const auto straight = play(plain, presses, 0, 1500);
  plain.unload();

  LibretroFrontEnd fe;
  ASSERT_TRUE(fe.load(file.path.c_str()));
  std::vector<Shown> real;
  for (std::int64_t f = 0; f < 1500 && !fe.shutdownAsked; ++f) {
    real.push_back(play(fe, presses, f, f + 1).back());
    const auto state = fe.save();
    for (int ahead = 0; ahead < GetParam(); ++ahead) fe.run();  // as the input stands
    fe.shutdownAsked = false;
    ASSERT_TRUE(fe.restore(state)) << f;
  }
  EXPECT_EQ(real, straight);
}

INSTANTIATE_TEST_SUITE_P(Frames, RunAhead, ::testing::Values(1, 2, 5));

TEST(LibretroCore, RewindGoesBackFrameByFrame) {
  ShowFile file(shortShow());
  const Presses presses{{}, {100}};
  LibretroFrontEnd fe;
  ASSERT_TRUE(fe.load(file.path.c_str()));
  std::vector<std::vector<std::uint8_t>> states;
  std::vector<Shown> shown;
  for (std::int64_t f = 0; f < 160; ++f) {
    states.push_back(fe.save());
    shown.push_back(play(fe, presses, f, f + 1).back());
  }
  for (std::int64_t f = 159; f >= 90; --f) {
    ASSERT_TRUE(fe.restore(states[static_cast<std::size_t>(f)])) << f;
    EXPECT_EQ(play(fe, presses, f, f + 1).back(), shown[static_cast<std::size_t>(f)]) << f;
  }
}

TEST(LibretroState, KeepsEveryField) {
  libretro::CoreState state;
  state.refreshes = 123'456;
  state.keys = {{0, 0x1C0D, false}, {7, 0, true}, {7, 0x2C7A, false}, {123'455, 0x011B, false}};
  state.held = true;
  state.levels.joypads = {1, 0x8000, 0, 0x0101};
  state.levels.keys[3] = 0x81;
  std::vector<std::uint8_t> bytes(libretro::kStateBytes + 10);
  ASSERT_TRUE(libretro::writeState(state, 0xCAFEF00D, bytes));
  const auto read = libretro::readState(bytes, 0xCAFEF00D);
  ASSERT_TRUE(std::holds_alternative<libretro::CoreState>(read)) << std::get<std::string>(read);
  const auto& back = std::get<libretro::CoreState>(read);
  EXPECT_EQ(back.refreshes, state.refreshes);
  EXPECT_EQ(back.keys, state.keys);
  EXPECT_TRUE(back.held);
  EXPECT_EQ(back.levels, state.levels);

  state.keys.assign(libretro::kMaxStateKeys + 1, {0, 0x1C0D, false});
  EXPECT_FALSE(libretro::writeState(state, 0, bytes)) << "more keys than a state holds";
}

// ---- bad states ----

struct BadState {
  const char* what;
  void (*spoil)(std::vector<std::uint8_t>&);
  const char* says;
};

// Rewrites the checksum so that only the spoiled field is wrong.
void rechecksum(std::vector<std::uint8_t>& s) {
  const std::uint32_t length =
      s[12] | s[13] << 8 | s[14] << 16 | static_cast<std::uint32_t>(s[15]) << 24;
  const std::uint32_t crc = media::crc32Of(std::span(s).subspan(20, length - 20));
  for (int i = 0; i < 4; ++i)
    s[16 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (8 * i));
}

class BadStates : public ::testing::TestWithParam<BadState> {};

TEST_P(BadStates, AreRefusedAndChangeNothing) {
  ShowFile file(shortShow());
  const Presses presses{{300}, {100}};
  LibretroFrontEnd fe;
  ASSERT_TRUE(fe.load(file.path.c_str()));
  play(fe, presses, 0, 200);
  auto state = fe.save();
  play(fe, presses, 200, 250);
  const auto good = fe.save();
  GetParam().spoil(state);
  fe.messages.clear();
  EXPECT_FALSE(fe.restore(state));
  ASSERT_EQ(fe.messages.size(), 1u);
  EXPECT_NE(fe.messages[0].find(GetParam().says), std::string::npos) << fe.messages[0];
  // The show plays on from where it was, as if nothing had been offered.
  const auto on = play(fe, presses, 250, 1500);
  ASSERT_TRUE(fe.restore(good));
  fe.shutdownAsked = false;
  EXPECT_EQ(play(fe, presses, 250, 1500), on);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadStates,
    ::testing::Values(BadState{"empty", [](auto& s) { s.clear(); }, "too short"},
                      BadState{"cut", [](auto& s) { s.resize(60); }, "too short"},
                      BadState{"foreign", [](auto& s) { s[0] = 'X'; }, "not a state of this core"},
                      BadState{"version",
                               [](auto& s) {
                                 s[8] = 2;
                                 rechecksum(s);
                               },
                               "version 2"},
                      BadState{"damaged", [](auto& s) { s[30] ^= 1; }, "checksum"},
                      BadState{"length",
                               [](auto& s) {
                                 s[12] = 200;
                                 rechecksum(s);
                               },
                               "length"},
                      BadState{"other show",
                               [](auto& s) {
                                 s[20] ^= 1;
                                 rechecksum(s);
                               },
                               "another show"},
                      BadState{"past a day",
                               [](auto& s) {
                                 s[30] = 1;
                                 rechecksum(s);
                               },
                               "no state of this core has"},
                      BadState{"past the end",
                               [](auto& s) {  // a keystroke for the Pause, and the state long after
                                 s[96] = 0x0D, s[97] = 0x1C, s[98] = 0, s[25] = 0x40;
                                 rechecksum(s);
                               },
                               "ends before"},
                      BadState{"held is 2",
                               [](auto& s) {
                                 s[32] = 2;
                                 rechecksum(s);
                               },
                               "no state of this core has"},
                      BadState{"key after the state",
                               [](auto& s) {
                                 s[88] = 0xFF;
                                 s[89] = 0xFF;
                                 rechecksum(s);
                               },
                               "key 1"},
                      BadState{"pause with a code",
                               [](auto& s) {
                                 s[96] = 1;
                                 rechecksum(s);
                               },
                               "key 1"},
                      BadState{"trailing bytes", [](auto& s) { s.back() = 1; },
                               "no state of this core has"}),
    [](const auto& param) {
      std::string name = param.param.what;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

TEST(LibretroCore, AStateOfAnotherShowIsRefused) {
  LibretroFrontEnd builtin;
  ASSERT_TRUE(builtin.load(nullptr));
  play(builtin, {}, 0, 10);
  const auto state = builtin.save();
  builtin.unload();
  ShowFile file(shortShow());
  LibretroFrontEnd fe;
  ASSERT_TRUE(fe.load(file.path.c_str()));
  EXPECT_FALSE(fe.restore(state));
  ASSERT_EQ(fe.messages.size(), 1u);
  EXPECT_NE(fe.messages[0].find("another show"), std::string::npos);
}

}  // namespace
}  // namespace intro
