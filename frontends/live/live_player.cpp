#include "live/live_player.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "driver/show_run.h"
#include "files/interrupts.h"
#include "files/output_file.h"
#include "files/printable.h"
#include "live/audio_output.h"
#include "live/drawing_probe.h"
#include "live/live_clock.h"
#include "live/picture_layout.h"
#include "live/quiet_stderr.h"

namespace intro::live {

namespace {

constexpr const char* kOtherWays =
    "to play without a display use `intro --headless`, or write the show to files with `intro "
    "render`";

// SDL falls back to drivers that show nothing (offscreen, dummy) when there is no display; a
// person gets them only by asking for them through SDL_VIDEODRIVER.
bool invisibleVideoDriverUnasked() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0))
    return false;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return !asked || std::strstr(asked, driver) == nullptr;
}

// The sound device, opened without the libraries' own lines on standard error.
std::variant<std::unique_ptr<AudioOutput>, std::string> openAudio(const LiveClock& clock,
                                                                  double volume,
                                                                  sound::SpeakerFilter filter) {
  QuietStandardError quiet;
  return AudioOutput::open(clock, volume, filter);
}

// SDL's own log lines (on standard error by default) are left out; the player says what matters.
extern "C" void discardSdlLog(void*, int, SDL_LogPriority, const char*) {}

// SDL and the program's interrupt guard (files/interrupts.h) for the length of one run: Ctrl+C,
// SIGTERM and SIGHUP end the show at once, as closing the window does, also while a screenshot
// is being saved.
class LiveSession {
 public:
  LiveSession() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the signals are the guard's, not SDL's
  }
  ~LiveSession() { SDL_Quit(); }
  LiveSession(const LiveSession&) = delete;
  LiveSession& operator=(const LiveSession&) = delete;

 private:
  files::InterruptGuard signals_;
};

}  // namespace

contract::Outcome playLive(const contract::LoadedShow& show, const LivePlayerOptions& options) {
  // Screenshots that could not be written are refused before the window opens.
  for (const auto& shot : options.host.screenshots)
    if (auto problem = files::outputProblem(shot.path, options.host.replaceFiles); !problem.empty())
      return contract::badInput(problem);

  LiveSession session;
  SDL_LogSetOutputFunction(discardSdlLog, nullptr);
  // Asked before SDL's video starts here: the probe runs in a process of its own.
  const DrawingPath drawing = options.window.drawing == DrawingPath::Automatic
                                  ? automaticDrawingPath()
                                  : options.window.drawing;
  int initialised = 0;
  {
    QuietStandardError quiet;
    initialised = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  if (initialised != 0)
    return contract::badInput(std::string("cannot open a window (") + SDL_GetError() + "); " +
                              kOtherWays);
  if (invisibleVideoDriverUnasked()) {
    const char* display = SDL_getenv("DISPLAY");
    const std::string what =
        display && *display
            ? "the display DISPLAY=" + files::printable(display) + " does not answer"
            : std::string("no display: DISPLAY and WAYLAND_DISPLAY name no running server");
    return contract::badInput("cannot open a window (" + what + "); " + kOtherWays);
  }
  WindowOptions windowOptions = options.window;
  windowOptions.drawing = drawing;
  std::unique_ptr<WindowView> view;
  {
    QuietStandardError quiet;
    auto opened = WindowView::open(windowOptions);
    if (auto* why = std::get_if<std::string>(&opened))
      return contract::badInput("cannot open a window (" + *why + "); " + kOtherWays);
    view = std::move(std::get<std::unique_ptr<WindowView>>(opened));
  }
  SDL_StopTextInput();
  if (options.displayLost) view->whenDisplayLost(options.displayLost);
  if (view->opened().broughtDown) {
    const PictureSize usable = view->usableDesktop();
    options.tell("warning: --scale " + std::to_string(windowOptions.scale) + " does not fit the " +
                 std::to_string(usable.width) + "x" + std::to_string(usable.height) +
                 " desktop; using --scale " + std::to_string(view->opened().scale));
  }
  if (options.window.drawing == DrawingPath::GraphicsProcessor)
    if (const std::string soft = view->softwareRasteriser(); !soft.empty())
      options.tell("warning: --drawing gpu draws here with " + soft +
                   ", which costs more than --drawing cpu for the same picture");

  LiveClock clock;
  std::unique_ptr<AudioOutput> audio;
  SoundLevel sound = options.sound;
  std::string noSoundWhy = "started with --mute";
  if (!options.mute) {
    auto opened = openAudio(clock, VolumeControl(sound).gain(), options.speakerFilter);
    if (auto* why = std::get_if<std::string>(&opened)) {
      options.tell("no audio device (" + *why + "); playing without sound");
      noSoundWhy = "no audio device";
    } else {
      audio = std::move(std::get<std::unique_ptr<AudioOutput>>(opened));
    }
  }

  bool wroteCarriageReturn = false;  // the last run wrote its carriage return
  std::size_t screenshotsMissing = 0;
  payload::PayloadImage image = show.image;
  std::string fault = options.fault;
  bool restarted = false;
  while (true) {
    LiveHostOptions hostOptions = options.host;
    hostOptions.title = windowOptions.title;
    hostOptions.fault = fault;
    hostOptions.sound = sound;
    hostOptions.noSoundWhy = noSoundWhy;
    hostOptions.tell = options.tell;
    if (restarted) hostOptions.screenshots.clear();  // a show started again takes no more
    std::optional<payload::PayloadImage> next;
    if (options.showUpdate)
      hostOptions.restartWanted = [&] {
        ShowUpdate update = options.showUpdate();
        LiveHostOptions::RestartPoll poll;
        if (!update.changed) return poll;
        poll.title = update.title;
        poll.fault = update.fault;
        windowOptions.title = update.title;  // and the next run's, once it builds again
        fault = update.fault;
        poll.restart = update.image.has_value();
        if (poll.restart) next = std::move(update.image);
        return poll;
      };

    LiveHost host(*view, audio.get(), clock, std::move(hostOptions));
    driver::ShowRun run(image, host, show.startScreen);
    clock.resync(0, LiveClock::steadyNow_ns());  // virtual time 0 is now
    const driver::RunResult result = run.run();
    clock.setShowReached(result.end_ns);  // the sound plays out to the show's last change
    if (result.completed) host.playOut();
    sound = host.soundLevel();
    if (!host.restartRequested() || !next) {
      wroteCarriageReturn = host.wroteCarriageReturn();
      screenshotsMissing = host.screenshotsMissing();
      break;
    }
    // The new show starts from time 0 on a fresh clock, and so does its sound.
    image = *next;
    restarted = true;
    if (audio) {
      audio.reset();
      auto opened = openAudio(clock, VolumeControl(sound).gain(), options.speakerFilter);
      if (auto* reopened = std::get_if<std::unique_ptr<AudioOutput>>(&opened))
        audio = std::move(*reopened);
    }
  }
  // Stopped early (window closed, Ctrl+C): the show's exit would have printed its carriage
  // return, so a script reading the output sees the same in either case.
  if (std::FILE* out = options.host.standardOutput) {
    if (!wroteCarriageReturn) std::fputc('\r', out);
    std::fflush(out);
  }
  // Ctrl+C, SIGTERM or SIGHUP write nothing more, the settings neither.
  if (options.remember && !files::interrupted()) {
    const WindowView::LeftAs left = view->leftAs();
    options.remember({left.window, left.fullScreen, sound, options.window.drawing});
  }
  audio.reset();
  view.reset();
  if (screenshotsMissing > 0)
    options.tell("warning: " + std::to_string(screenshotsMissing) +
                 " --screenshot-at picture(s) were not saved");
  return {};
}

}  // namespace intro::live
