#include "libretro/core.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <variant>

#include "files/printable.h"
#include "hw/timing.h"
#include "libretro/content.h"

namespace intro::libretro {

namespace {

constexpr const char* kFilterKey = "intro_speaker_filter";
// How long a message stays on the screen: four seconds.
constexpr unsigned kMessageFrames = 280;

// The samples of refresh n at the core's rate, as the synthesiser renders them.
std::size_t samplesOfRefresh(std::int64_t n) {
  const auto at = [](std::int64_t k) {
    return static_cast<std::int64_t>(static_cast<__int128>(hw::refreshStart_ns(k)) *
                                     kSampleRate_hz / hw::kNanosPerSecond);
  };
  return static_cast<std::size_t>(at(n + 1) - at(n));
}

// A run can be brought to the state when it has run no further and was given exactly the keys
// the state's run was given in the refreshes it has run through.
bool canReach(const SteppedRun& run, const CoreState& state) {
  if (run.refreshes() > state.refreshes) return false;
  if (run.ended() && run.refreshes() < state.refreshes) return false;
  const auto given = std::find_if(state.keys.begin(), state.keys.end(),
                                  [&](const GivenKey& k) { return k.refresh >= run.refreshes(); });
  return std::equal(run.keys().begin(), run.keys().end(), state.keys.begin(), given);
}

}  // namespace

const retro_variable kCoreOptions[] = {
    {kFilterKey, "Speaker filter; cone|flat"},
    {nullptr, nullptr},
};

void FrontEnd::say(retro_log_level level, const std::string& text) const {
  if (log) log(level, "[intro] %s\n", files::printable(text).c_str());
}

void FrontEnd::tell(retro_log_level level, const std::string& text) const {
  say(level, text);
  const std::string line = "intro: " + files::printable(text);
  retro_message message{line.c_str(), kMessageFrames};
  if (environment) environment(retro::kEnvSetMessage, &message);
}

std::unique_ptr<Core> Core::load(const FrontEnd& frontEnd, const char* path) {
  auto loaded = loadContent(path);
  if (auto* error = std::get_if<std::string>(&loaded)) {
    frontEnd.tell(RETRO_LOG_ERROR, *error);
    return nullptr;
  }
  retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
  if (!frontEnd.environment(retro::kEnvSetPixelFormat, &format)) {
    frontEnd.tell(RETRO_LOG_ERROR, "the front end does not take 32-bit pixels (XRGB8888)");
    return nullptr;
  }
  std::unique_ptr<Core> core(new Core(frontEnd, std::get<contract::LoadedShow>(std::move(loaded))));
  frontEnd.say(RETRO_LOG_INFO, "playing " + core->show_.name);
  return core;
}

Core::Core(const FrontEnd& frontEnd, contract::LoadedShow show)
    : frontEnd_(frontEnd), show_(std::move(show)), showCrc_(showCrc(show_)) {
  if (!frontEnd_.environment(retro::kEnvGetCanDupe, &canDupe_)) canDupe_ = false;
  static const retro_input_descriptor kDescriptors[] = {
      {0, retro::kDeviceJoypad, 0, retro::kJoypadA, "Keystroke (every button)"},
      {0, retro::kDeviceJoypad, 0, retro::kJoypadB, "Keystroke"},
      {0, retro::kDeviceJoypad, 0, retro::kJoypadStart, "Keystroke"},
      {0, 0, 0, 0, nullptr},
  };
  frontEnd_.environment(retro::kEnvSetInputDescriptors,
                        const_cast<retro_input_descriptor*>(kDescriptors));
  readOptions();
  live_ = std::make_unique<SteppedRun>(show_, filter_);
}

void Core::avInfo(retro_system_av_info& info) const {
  info.geometry = {shownWidth_, shownHeight_, kMaxWidth, kMaxHeight, kAspectRatio};
  info.timing = {kRefresh_hz, static_cast<double>(kSampleRate_hz)};
}

void Core::readOptions() {
  retro_variable option{kFilterKey, nullptr};
  if (!frontEnd_.environment(retro::kEnvGetVariable, &option) || option.value == nullptr) return;
  const auto filter = std::strcmp(option.value, "flat") == 0 ? sound::SpeakerFilter::Flat
                                                             : sound::SpeakerFilter::Cone;
  if (filter == filter_) return;
  filter_ = filter;
  if (live_) live_->setSpeakerFilter(filter_);  // none yet when the core is made
  for (auto& run : parked_) run->setSpeakerFilter(filter_);
}

void Core::runFrame() {
  bool updated = false;
  if (frontEnd_.environment(retro::kEnvGetVariableUpdate, &updated) && updated) readOptions();
  takePresses();
  if (held_ || live_->ended()) {
    present(displayed_);
    playSilence();
    return;
  }
  live_->runOneRefresh();
  present(live_->lastRefresh());
  play(live_->sound());
  if (live_->ended() && !shutdownAsked_) {
    // As the window closes at the show's end, the front end is asked to close the content.
    if (!live_->failure().empty())
      frontEnd_.tell(RETRO_LOG_ERROR, "the show stopped: " + live_->failure());
    else
      frontEnd_.say(RETRO_LOG_INFO, "the show has ended");
    shutdownAsked_ = true;
    frontEnd_.environment(retro::kEnvShutdown, nullptr);
  }
}

void Core::takePresses() {
  frontEnd_.inputPoll();
  for (const Press& press : readPresses(frontEnd_.inputState, levels_)) {
    if (press.kind == Press::Kind::Hold) {
      held_ = !held_;  // Alt+Pause: the whole player stands, or goes on where it stood
      continue;
    }
    // While the player stands, keys wait for nothing; after the show's end there is no one to
    // read them.
    if (held_ || live_->ended()) continue;
    live_->give({live_->refreshes(), press.code, press.kind == Press::Kind::Pause});
  }
}

void Core::present(const DisplayedRefresh& refresh) {
  const bool same = !mustDraw_ && (refresh.n() == displayed_.n() ||
                                   (refresh.n() == displayed_.n() + 1 && !refresh.changed()));
  if (&refresh != &displayed_) displayed_ = refresh;
  if (!same) {
    picture_.draw(displayed_.view());
    if (picture_.width() != shownWidth_ || picture_.height() != shownHeight_) {
      shownWidth_ = picture_.width();
      shownHeight_ = picture_.height();
      retro_game_geometry geometry{shownWidth_, shownHeight_, kMaxWidth, kMaxHeight, kAspectRatio};
      frontEnd_.environment(retro::kEnvSetGeometry, &geometry);
    }
  }
  mustDraw_ = false;
  if (same && canDupe_)
    frontEnd_.video(nullptr, shownWidth_, shownHeight_, picture_.pitch());
  else
    frontEnd_.video(picture_.pixels(), picture_.width(), picture_.height(), picture_.pitch());
}

void Core::play(const std::vector<float>& sound) {
  sound_.assign(sound.begin(), sound.end());
  splice_.play(sound_.data(), static_cast<int>(sound_.size()));
  send();
}

void Core::playSilence() {
  // Fading out from the last sample played, as the window's sound does when the player stands.
  sound_.assign(samplesOfRefresh(live_->refreshes()), 0.0f);
  splice_.silence(sound_.data(), static_cast<int>(sound_.size()));
  send();
}

void Core::send() {
  frames_.resize(2 * sound_.size());
  for (std::size_t i = 0; i < sound_.size(); ++i) {
    const float s = std::isnan(sound_[i]) ? 0.0f : std::clamp(sound_[i] * kVolume, -1.0f, 1.0f);
    frames_[2 * i] = frames_[2 * i + 1] = static_cast<std::int16_t>(std::lround(s * 32767.0f));
  }
  for (std::size_t done = 0; done < sound_.size();) {
    const std::size_t taken = frontEnd_.audio(frames_.data() + 2 * done, sound_.size() - done);
    if (taken == 0) break;  // the front end takes no more this frame
    done += taken;
  }
}

void Core::reset() {
  parked_.clear();
  live_ = std::make_unique<SteppedRun>(show_, filter_);
  held_ = false;
  shutdownAsked_ = false;
  mustDraw_ = true;
}

std::unique_ptr<SteppedRun> Core::runToward(const CoreState& state) {
  auto nearest = parked_.end();
  for (auto it = parked_.begin(); it != parked_.end(); ++it)
    if (canReach(**it, state) &&
        (nearest == parked_.end() || (*it)->refreshes() > (*nearest)->refreshes()))
      nearest = it;
  if (nearest == parked_.end()) return std::make_unique<SteppedRun>(show_, filter_);
  std::unique_ptr<SteppedRun> run = std::move(*nearest);
  parked_.erase(nearest);
  return run;
}

void Core::park(std::unique_ptr<SteppedRun> run) {
  parked_.push_back(std::move(run));
  if (parked_.size() > kParkedRuns) parked_.erase(parked_.begin());
}

bool Core::serialize(std::span<std::uint8_t> out) {
  const CoreState state{live_->refreshes(), live_->keys(), held_, levels_};
  if (writeState(state, showCrc_, out)) return true;
  if (!tooManyKeysSaid_)
    frontEnd_.tell(RETRO_LOG_WARN,
                   "more than " + std::to_string(kMaxStateKeys) +
                       " keys were pressed in this show: no more states can be saved");
  tooManyKeysSaid_ = true;
  return false;
}

bool Core::unserialize(std::span<const std::uint8_t> in) {
  auto read = readState(in, showCrc_);
  if (auto* why = std::get_if<std::string>(&read)) {
    frontEnd_.tell(RETRO_LOG_ERROR, "the state was not loaded: " + *why);
    return false;
  }
  const CoreState& state = std::get<CoreState>(read);
  if (live_->refreshes() != state.refreshes || !canReach(*live_, state)) {
    // The live run is left as it is until the state is reached: a state that cannot be reached
    // (a forged one) changes nothing.
    std::unique_ptr<SteppedRun> run = runToward(state);
    for (const GivenKey& key : state.keys)
      if (key.refresh >= run->refreshes()) run->give(key);
    run->runTo(state.refreshes);
    if (run->refreshes() != state.refreshes) {
      frontEnd_.tell(RETRO_LOG_ERROR, "the state was not loaded: the show ends before its refresh");
      return false;
    }
    park(std::move(live_));
    live_ = std::move(run);
    mustDraw_ = true;
    displayed_ = live_->lastRefresh();
  }
  held_ = state.held;
  levels_ = state.levels;
  shutdownAsked_ = false;
  return true;
}

}  // namespace intro::libretro
