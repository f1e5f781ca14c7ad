#include "live/live_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <span>
#include <thread>
#include <variant>

#include "files/interrupts.h"
#include "hw/virtual_pc.h"
#include "keyboard/bios_keystrokes.h"
#include "live/pictures_folder.h"
#include "live/png_file.h"
#include "live/source_picture.h"

namespace intro::live {

using namespace keyboard;  // key presses and the keystrokes they make

namespace {

// When the show is this far behind real time (the machine was busy or suspended), it goes on
// from where it is instead of racing to catch up.
constexpr std::int64_t kResyncAfter_ns = 250'000'000;
// The show runs this far ahead of the sound (and so of the picture on screen by the sound's own
// lead), so that its speaker changes are with the sound device before it renders them even when
// a busy machine wakes the show's thread late.
constexpr std::int64_t kShowLeadOverSound_ns = 65'000'000;
// Once its thread is awake anyway (for a present), the show may go on up to this much earlier,
// so that the show and the presents share one wakeup instead of waking the thread each.
constexpr std::int64_t kShowEarly_ns = 17'000'000;
// The window's events are read at most this often: each read is a round trip to the display.
constexpr std::int64_t kEventInterval_ns = 5'000'000;
// Where the display's connection is watched they are read when it sent something, and at least
// this often all the same (the library may hold events it read with a reply, and it has its own
// chores, such as keeping the screen saver off).
constexpr std::int64_t kEventsAnyway_ns = 25'000'000;

KeyModifiers modifiersOf(Uint16 mod) {
  return {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0};
}

}  // namespace

LiveHost::LiveHost(WindowView& view, AudioOutput* audio, LiveClock& clock, LiveHostOptions options)
    : view_(view),
      audio_(audio),
      clock_(clock),
      scheduled_(std::move(options.scheduledKeys_ns), options.scheduledPauses_ns),
      screenshotFolder_(std::move(options.screenshotFolder)),
      screenshotAtWindowSize_(options.screenshotAtWindowSize),
      replaceFiles_(options.replaceFiles),
      standardOutput_(options.standardOutput),
      tell_(std::move(options.tell)),
      showLead_ns_((audio ? audio->lead_ns() : 0) + kShowLeadOverSound_ns),
      volume_(options.sound),
      noSoundWhy_(std::move(options.noSoundWhy)) {
  if (audio_) audio_->setVolume(volume_.gain());
  restartWanted_ = std::move(options.restartWanted);
  std::sort(options.screenshots.begin(), options.screenshots.end(),
            [](const auto& a, const auto& b) { return a.t_ns < b.t_ns; });
  screenshots_.assign(options.screenshots.begin(), options.screenshots.end());
  title_ = std::move(options.title);
  overlay_.setFault(std::move(options.fault));
  // A display of unknown rate is taken as 60 Hz. Presents that wait for the display come at
  // most about twice per display refresh, so that waiting never holds the show back; others once
  // per display refresh (at 60 Hz, the show's 70 refreshes a second cannot all be seen).
  const double hz = view_.displayRefresh_hz() > 0 ? view_.displayRefresh_hz() : 60.0;
  minPresentInterval_ns_ =
      static_cast<std::int64_t>((view_.synchronisedToDisplay() ? 0.5e9 : 1e9) / hz);
}

void LiveHost::refreshEnded(const hw::RefreshView& v) {
  // Kept until it is due on screen: the show runs showLead_ns_ ahead of it.
  if (spare_.empty()) spare_.emplace_back();
  Refresh r = std::move(spare_.back());
  spare_.pop_back();
  r.mode = v.mode;
  r.blank = v.blank;
  hw::copyDisplayedBytes(v, r.display);
  r.dac.assign(v.dac.begin(), v.dac.end());
  r.start_ns = v.start_ns;
  r.captures.clear();
  // A screenshot asked for at a virtual time is this refresh once the time falls inside it.
  while (!screenshots_.empty() && screenshots_.front().t_ns < v.end_ns) {
    r.captures.push_back(screenshots_.front().path);
    screenshots_.pop_front();
  }
  pending_.push_back(std::move(r));
}

void LiveHost::speakerChanged(hw::Nanos t_ns, bool on, std::uint16_t divisor) {
  if (audio_) audio_->speakerChanged({t_ns, on, divisor});
}

void LiveHost::clockReached(hw::Nanos t_ns) {
  clock_.setShowReached(t_ns);
  std::int64_t now = LiveClock::steadyNow_ns();
  if (now - clock_.dueAt_ns(t_ns) > kResyncAfter_ns) clock_.resync(t_ns, now);

  // The show goes on once real time is showLead_ns_ short of t_ns, or up to kShowEarly_ns before
  // that when the thread is awake; until then every refresh goes on screen when it is due and a
  // present may come.
  const std::int64_t wake = clock_.dueAt_ns(t_ns) - showLead_ns_;
  while (true) {
    presentDue(now);
    if (now >= wake - kShowEarly_ns) break;
    view_.sleepUntil(std::min(wake, nextPresentWake(now)));
    now = LiveClock::steadyNow_ns();
  }
  if (now - lastEvents_ns_ >= kEventInterval_ns &&
      (now - lastEvents_ns_ >= kEventsAnyway_ns || view_.eventsMayWait())) {
    lastEvents_ns_ = now;
    pumpEvents(t_ns);
  }
  view_.updatePointer(LiveClock::steadyNow_ns());
  pollRestart();
}

std::int64_t LiveHost::nextPresentWake(std::int64_t now_ns) const {
  std::int64_t at = std::numeric_limits<std::int64_t>::max();
  if (!pending_.empty()) {
    // A refresh coming due is worth a wakeup once it may be presented, or at once for a
    // screenshot of it.
    const Refresh& next = pending_.front();
    at = clock_.dueAt_ns(next.start_ns);
    if (next.captures.empty() && view_.visible()) at = std::max(at, nextPresentAt_ns_);
  }
  if (newestUnshown_ && nextPresentAt_ns_ > now_ns) at = std::min(at, nextPresentAt_ns_);
  return std::min(at, overlay_.nextChange_ns());
}

void LiveHost::pollRestart() {
  constexpr std::int64_t kPollInterval_ns = 200'000'000;
  const std::int64_t now = LiveClock::steadyNow_ns();
  if (!restartWanted_ || restart_ || now - lastRestartPoll_ns_ < kPollInterval_ns) return;
  lastRestartPoll_ns_ = now;
  LiveHostOptions::RestartPoll poll = restartWanted_();
  restart_ = poll.restart;
  if (poll.title) {
    title_ = std::move(*poll.title);
    showTitle();
  }
  if (poll.fault) {
    overlay_.setFault(std::move(*poll.fault));
    mustPresent_ = true;
  }
}

void LiveHost::presentDue(std::int64_t now_ns) {
  // Of the refreshes that are due, the newest is shown; older ones only for their screenshots,
  // each of which is presented when it comes (a busy machine can find several due at once).
  while (!pending_.empty() && clock_.dueAt_ns(pending_.front().start_ns) <= now_ns) {
    if (haveNewest_) spare_.push_back(std::move(newest_));
    newest_ = std::move(pending_.front());
    pending_.pop_front();
    const bool screenshot = !newest_.captures.empty();
    for (auto& path : newest_.captures) captureTo_.push_back(std::move(path));
    newest_.captures.clear();
    haveNewest_ = true;
    newestIsShown_ = false;
    newestUnshown_ = !(newest_ == shown_);
    if (screenshot) present();
  }
  if (overlay_.update(now_ns)) mustPresent_ = true;
  const bool due = now_ns >= nextPresentAt_ns_;
  const bool wanted =
      !captureTo_.empty() || ((newestUnshown_ || mustPresent_) && due && view_.visible());
  if (haveNewest_ && wanted) present();
}

void LiveHost::playOut() {
  while (!pending_.empty() && !files::interrupted()) {
    const std::int64_t now = LiveClock::steadyNow_ns();
    const std::int64_t due = clock_.dueAt_ns(pending_.front().start_ns);
    if (due > now) std::this_thread::sleep_for(std::chrono::nanoseconds(due - now));
    presentDue(LiveClock::steadyNow_ns());
  }
}

void LiveHost::present() {
  const std::int64_t started_ns = LiveClock::steadyNow_ns();
  // After a present the newest refresh is swapped into shown_ instead of copied.
  Refresh& newest = newestIsShown_ ? shown_ : newest_;
  std::optional<LentFrame> lent;
  if (newest.mode == hw::VideoMode::Graphics && !newest.blank &&
      LentFrame::usable(newest.display, newest.dac.size())) {
    lent.emplace(newest.display, newest.dac.data(), picture_);
  } else {
    hw::RefreshView v;
    v.mode = newest.mode;
    v.blank = newest.blank;
    const std::span<const std::uint8_t> display(newest.display);
    if (v.mode == hw::VideoMode::Graphics) {
      v.frameBuffer = display;
    } else {
      v.textScreen = display.first(hw::VirtualPC::kTextScreenBytes);
      v.fontPlane = display.subspan(hw::VirtualPC::kTextScreenBytes);
    }
    v.dac = newest.dac;
    toSourcePicture(v, picture_, indexedScratch_);
  }
  // --screenshot-at saves the window's picture; F12 the show's own unless asked otherwise.
  bool windowShot = false, ownShot = false;
  for (const std::string& path : captureTo_)
    (path.empty() && !screenshotAtWindowSize_ ? ownShot : windowShot) = true;
  auto shot = view_.show(picture_, windowShot, &overlay_);
  std::optional<media::RgbImage> own;
  if (ownShot) own = toRgbImage(picture_);
  lent.reset();  // the frame bytes go back to the refresh
  for (const std::string& path : captureTo_) {
    const auto& image = path.empty() && !screenshotAtWindowSize_ ? own : shot;
    if (image)
      saveScreenshot(*image, path);
    else
      ++failedScreenshots_;
  }
  captureTo_.clear();
  if (!newestIsShown_) std::swap(shown_, newest_);
  newestIsShown_ = true;
  mustPresent_ = false;
  newestUnshown_ = false;
  nextPresentAt_ns_ = (view_.synchronisedToDisplay() ? LiveClock::steadyNow_ns() : started_ns) +
                      minPresentInterval_ns_;
}

void LiveHost::saveScreenshot(const media::RgbImage& shot, const std::string& path) {
  std::string why, saved = path;
  if (path.empty()) {  // F12: a name of the program's own choosing, which never replaces a file
    auto numbered = saveNumberedScreenshot(screenshotFolder_, shot);
    if (auto* written = std::get_if<std::filesystem::path>(&numbered))
      saved = written->string();
    else
      why = std::get<std::string>(numbered);
  } else {
    why = writePng(path, shot, replaceFiles_);
  }
  const std::int64_t now = LiveClock::steadyNow_ns();
  if (!why.empty()) {
    tell_(why);
    if (path.empty()) overlay_.showLine("Not saved: " + why, now);
    ++failedScreenshots_;
    return;
  }
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(saved, ec).lexically_normal();
  tell_("screenshot saved to " + (ec ? saved : absolute.string()));
  if (path.empty())
    overlay_.showLine(
        "Saved " + withHomeAsTilde(ec ? saved : absolute.string(), std::getenv("HOME")), now);
}

void LiveHost::pumpEvents(hw::Nanos t_ns) {
  // One read of the display; SDL_PollEvent would read it again for every event.
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
    handleEvent(e, t_ns);
  if (holdWanted_) holdPlayer(t_ns);
}

// Alt+Pause: the whole player stands (clock, picture, sound) until Alt+Pause again, as an
// emulator's pause does. The window still answers: it is drawn again when uncovered, F11 and F12
// work, closing it ends the show.
void LiveHost::holdPlayer(hw::Nanos t_ns) {
  holdWanted_ = false;
  held_ = true;
  showTitle();
  if (audio_) audio_->setHeld(true);
  const std::int64_t ahead_ns = clock_.dueAt_ns(t_ns) - LiveClock::steadyNow_ns();
  SDL_Event e;
  while (held_ && !closed_ && !files::interrupted()) {
    if (SDL_WaitEventTimeout(&e, 100)) handleEvent(e, t_ns);
    if (overlay_.update(LiveClock::steadyNow_ns())) mustPresent_ = true;
    if (haveNewest_ && (mustPresent_ || !captureTo_.empty()) && view_.visible()) present();
    view_.updatePointer(LiveClock::steadyNow_ns());
  }
  held_ = false;
  clock_.resync(t_ns, LiveClock::steadyNow_ns() + ahead_ns);  // the show goes on where it stood
  if (audio_) audio_->setHeld(false);
  showTitle();
}

void LiveHost::pauseChanged(hw::Nanos, bool paused) {
  paused_ = paused;
  showTitle();
}

void LiveHost::showTitle() {
  overlay_.setState(held_ ? "Held: Alt+Pause goes on" : paused_ ? "Paused: a key goes on" : "");
  mustPresent_ = true;
  view_.setTitle(held_     ? title_ + " (paused; Alt+Pause goes on)"
                 : paused_ ? title_ + " (paused; a key goes on)"
                           : title_);
}

void LiveHost::handleEvent(const SDL_Event& e, hw::Nanos t_ns) {
  switch (e.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
      view_.invalidate();  // resized, uncovered, moved to another display...
      view_.windowChanged();
      mustPresent_ = true;
      break;
    case SDL_MOUSEMOTION:
      view_.pointerMoved(LiveClock::steadyNow_ns());
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.clicks == 2) view_.toggleFullScreen();
      break;
    case SDL_MOUSEWHEEL: {
      const int steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (steps != 0) changeVolume(steps, false);
      break;
    }
    case SDL_KEYDOWN:
      handleKey(e, t_ns);
      break;
    default:
      break;
  }
}

void LiveHost::handleKey(const SDL_Event& e, hw::Nanos t_ns) {
  const int usage =
      e.key.keysym.scancode == SDL_SCANCODE_AUDIOMUTE ? usb::kMute : e.key.keysym.scancode;
  const KeyModifiers mods = modifiersOf(e.key.keysym.mod);
  const SDL_Keycode sym = e.key.keysym.sym;
  const char32_t character = sym > 0 && sym < 0x80 ? static_cast<char32_t>(sym) : 0;
  if (usage == usb::kPause) {
    if (e.key.repeat) return;
    if (mods.alt && held_)
      held_ = false;  // the hold ends
    else if (mods.alt)
      holdWanted_ = true;
    else if (held_)
      return;
    else if (mods.ctrl)
      typed_.push_back({t_ns, 0, false, true});  // Break: the show reads a zero keystroke
    else
      typed_.push_back({t_ns, 0, true});  // the PC's Pause: the show holds, the tune goes on
    return;
  }
  switch (windowCommandOf(usage, character, mods)) {
    case WindowCommand::ToggleFullScreen:
      if (!e.key.repeat) view_.toggleFullScreen();
      break;
    case WindowCommand::SaveScreenshot:
      if (!e.key.repeat && captureTo_.empty())
        captureTo_.push_back({});  // F12: the name is chosen when it is saved
      break;
    case WindowCommand::ToggleHelp:
      if (!e.key.repeat) overlay_.toggleHelp();
      break;
    case WindowCommand::VolumeUp:
      changeVolume(1, false);
      break;
    case WindowCommand::VolumeDown:
      changeVolume(-1, false);
      break;
    case WindowCommand::ToggleMute:
      if (!e.key.repeat) changeVolume(0, true);
      break;
    case WindowCommand::None:
      if (held_) break;  // the whole player stands: keys wait for nothing
      if (auto code = biosKeystroke(usage, character, mods)) typed_.push_back({t_ns, *code});
      break;
  }
}

void LiveHost::changeVolume(int steps, bool toggleMute) {
  const std::int64_t now = LiveClock::steadyNow_ns();
  if (!audio_) {
    overlay_.showLine("No sound: " + noSoundWhy_, now);
    return;
  }
  overlay_.showLine(toggleMute ? volume_.toggleMute() : volume_.step(steps), now);
  audio_->setVolume(volume_.gain());
}

std::optional<hw::KeyArrival> LiveHost::takeKey(hw::Nanos t_ns) {
  if (!typed_.empty() && typed_.front().t_ns <= t_ns) {
    const hw::KeyArrival key = typed_.front();
    typed_.pop_front();
    return key;
  }
  return scheduled_.take(t_ns);
}

std::optional<hw::Nanos> LiveHost::nextKeyAt() const {
  const auto scheduled = scheduled_.nextAt();
  if (typed_.empty()) return scheduled;
  return scheduled ? std::min(*scheduled, typed_.front().t_ns) : typed_.front().t_ns;
}

void LiveHost::standardOutput(std::uint8_t c) {
  if (standardOutput_) std::fputc(c, standardOutput_);
  if (c == '\r') wroteCarriageReturn_ = true;
}

}  // namespace intro::live
