// The core: what the libretro entry points do once a show is loaded. Each retro_run is one refresh
// of the VGA (70.086 Hz): the keys pressed since the last frame are given to the show at the
// retrace pulse it stands at, the show runs to the next pulse on its own thread, and the refresh
// that ended there goes to the front end with the speaker's sound of that refresh (48 kHz, the
// speaker filter a core option). Save states hold the show's inputs (save_state.h); restoring one
// runs the show again to the state's refresh.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "contract/loaded_show.h"
#include "libretro/input_reader.h"
#include "libretro/libretro_api.h"
#include "libretro/save_state.h"
#include "libretro/stepped_run.h"
#include "libretro/xrgb_picture.h"
#include "sound/sound_splice.h"
#include "sound/speaker_synth.h"

namespace intro::libretro {

// The display's refresh rate, 25,175,000 / (800 x 449) Hz, and the picture's shape on the monitor.
inline constexpr double kRefresh_hz = 25'175'000.0 / (800 * 449);
inline constexpr float kAspectRatio = 4.0f / 3.0f;
inline constexpr unsigned kMaxWidth = 720, kMaxHeight = 400;  // the text screen's dots
// The sound's level: the live window's default volume.
inline constexpr float kVolume = 0.5f;
// How many runs the core keeps for restores: enough for run-ahead of up to 7 frames.
inline constexpr std::size_t kParkedRuns = 8;

// The front end's callbacks, as it hands them over.
struct FrontEnd {
  retro_environment_t environment = nullptr;
  retro_video_refresh_t video = nullptr;
  retro_audio_sample_batch_t audio = nullptr;
  retro_input_poll_t inputPoll = nullptr;
  retro_input_state_t inputState = nullptr;
  retro_log_printf_t log = nullptr;  // null: the front end keeps no log, and the core none either

  void say(retro_log_level level, const std::string& text) const;
  // A message on the screen as well as in the log.
  void tell(retro_log_level level, const std::string& text) const;
};

// The core option that chooses the speaker filter, as SET_VARIABLES takes it.
extern const retro_variable kCoreOptions[];

class Core {
 public:
  // A core for the show, or null when it cannot play (the reason went to the front end).
  static std::unique_ptr<Core> load(const FrontEnd& frontEnd, const char* path);

  void avInfo(retro_system_av_info& info) const;
  void runFrame();
  void reset();
  bool serialize(std::span<std::uint8_t> out);
  bool unserialize(std::span<const std::uint8_t> in);
  std::uint8_t* videoMemory() { return displayed_.data(); }

 private:
  Core(const FrontEnd& frontEnd, contract::LoadedShow show);

  void readOptions();
  void takePresses();
  void present(const DisplayedRefresh& refresh);
  void play(const std::vector<float>& sound);
  void playSilence();
  void send();  // sound_ to the front end
  // The parked run that reaches the state with the fewest refreshes run (taken out of the
  // parked ones), or a new one.
  std::unique_ptr<SteppedRun> runToward(const CoreState& state);
  void park(std::unique_ptr<SteppedRun> run);

  const FrontEnd& frontEnd_;
  contract::LoadedShow show_;
  std::uint32_t showCrc_;
  sound::SpeakerFilter filter_ = sound::SpeakerFilter::Cone;

  std::unique_ptr<SteppedRun> live_;  // the run the person watches
  // The runs that were live before the last restores, oldest first: a restore takes the one that
  // needs the fewest refreshes run to reach the state. Run-ahead of n frames comes back each
  // frame to where a run of n frames before went ahead to, so it runs no refresh twice.
  std::vector<std::unique_ptr<SteppedRun>> parked_;
  bool held_ = false;  // Alt+Pause holds the whole player
  InputLevels levels_;
  bool canDupe_ = false;
  bool shutdownAsked_ = false;
  bool tooManyKeysSaid_ = false;

  DisplayedRefresh displayed_;  // the refresh last shown: the core's video memory
  XrgbPicture picture_;
  bool mustDraw_ = true;
  unsigned shownWidth_ = kMaxWidth, shownHeight_ = kMaxHeight;
  sound::SoundSplice splice_ = sound::SoundSplice::atRate(kSampleRate_hz);
  std::vector<float> sound_;
  std::vector<std::int16_t> frames_;  // left and right
};

}  // namespace intro::libretro
