// `intro [SHOW]`: the live player. Plays the show in a window with its sound until a key ends it
// (or the window is closed, or Ctrl+C comes in the terminal).
#include <SDL.h>
#include <signal.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/option_values.h"
#include "cli/run_options.h"
#include "driver/show_run.h"
#include "files/output_file.h"
#include "live/audio_output.h"
#include "live/drawing_probe.h"
#include "live/live_clock.h"
#include "live/live_host.h"
#include "live/picture_layout.h"
#include "live/quiet_stderr.h"
#include "live/window_view.h"
#include "tools/show_source.h"
#include "tools/show_watch.h"

namespace intro::cli {

namespace {

struct LiveOptions {
  live::WindowOptions window;
  bool noAspectRatio = false;
  bool mute = false;
  int volume_percent = 50;
  std::string speakerFilter = "cone";
  bool noVsync = false;
  std::string drawing = "auto";
  std::vector<std::pair<double, std::string>> screenshotAt;
  bool watch = false;
  CLI::Option* keyAt = nullptr;  // the shared --key-at, to see whether it was given
};
LiveOptions gLive;

volatile std::sig_atomic_t gInterrupted = 0;
extern "C" void onInterrupt(int) { gInterrupted = 1; }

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

// SDL's own log lines (on standard error by default) are left out; the player says what matters.
extern "C" void discardSdlLog(void*, int, SDL_LogPriority, const char*) {}

hw::Nanos toNanos(double seconds) {
  return static_cast<hw::Nanos>(seconds * static_cast<double>(hw::kNanosPerSecond));
}

// SDL and the handlers of SIGINT (Ctrl+C) and SIGTERM for the length of one run, given back in
// any case. Either signal ends the show at once, as closing the window does.
class LiveSession {
 public:
  LiveSession() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C is handled here, not by SDL
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &oldInterrupt_);
    sigaction(SIGTERM, &action, &oldTerminate_);
  }
  ~LiveSession() {
    SDL_Quit();
    sigaction(SIGINT, &oldInterrupt_, nullptr);
    sigaction(SIGTERM, &oldTerminate_, nullptr);
  }
  LiveSession(const LiveSession&) = delete;
  LiveSession& operator=(const LiveSession&) = delete;

 private:
  struct sigaction oldInterrupt_ {};
  struct sigaction oldTerminate_ {};
};

}  // namespace

void addLiveOptions(CLI::App& app) {
  auto* group = "Live player";
  app.add_option("--scale", gLive.window.scale,
                 "Window size in multiples of 320x240 (320x200 with --no-aspect-ratio); default: "
                 "the largest that fits the desktop")
      ->check(wholeNumber(1, 16))
      ->option_text("N")
      ->group(group);
  app.add_flag("--fullscreen", gLive.window.fullScreen,
               "Start in full screen (F11 or Alt+Enter toggles it)")
      ->group(group);
  app.add_flag("--no-aspect-ratio", gLive.noAspectRatio,
               "Square pixels (320x200 shown 8:5) instead of the 4:3 of a VGA monitor")
      ->group(group);
  app.add_flag("--filtering", gLive.window.filtering,
               "Smooth (linear) scaling instead of sharp pixels")
      ->group(group);
  app.add_flag("--no-vsync", gLive.noVsync,
               "Present without waiting for the display's refresh (may tear)")
      ->group(group);
  app.add_option("--drawing", gLive.drawing,
                 "How the window is drawn: gpu (SDL's renderer, scaled by the graphics processor), "
                 "cpu (scaled by the processor into the window), or auto (gpu unless only a "
                 "software rasteriser is there)")
      ->check(oneOf({"auto", "gpu", "cpu"}))
      ->option_text("auto|gpu|cpu")
      ->group(group);
  app.add_flag("--mute", gLive.mute, "No sound")->group(group);
  app.add_option("--volume", gLive.volume_percent, "Sound volume in percent (default 50)")
      ->check(wholeNumber(0, 100))
      ->option_text("PERCENT")
      ->group(group);
  app.add_option("--speaker-filter", gLive.speakerFilter,
                 "The speaker's sound: cone (a small PC speaker's, the default) or flat (no "
                 "speaker colouring, so high notes are as loud as the rest)")
      ->check(oneOf({"cone", "flat"}))
      ->option_text("cone|flat")
      ->group(group);
  app.add_option("--screenshot-at", gLive.screenshotAt,
                 "Save the window's picture of the refresh showing at virtual time SECONDS as a "
                 "PNG file (repeatable; F12 saves one at any time)")
      ->option_text("SECONDS FILE")
      ->group(group);
  app.add_flag("--watch", gLive.watch,
               "With a show description (NAME.txt): build it again and restart the show in the "
               "same window whenever a file it names is saved; a fault goes to standard error and "
               "the title while the last good show plays on")
      ->group(group);
  gLive.keyAt = app.get_option_no_throw("--key-at");
}

// --watch: a description saved again is built anew. What `check` says of it goes to standard
// error; a show that does not build leaves its first fault in the title while the last good show
// plays on. Gives true, with the new show in next, when the show should start again.
bool rebuiltForWatch(tools::DescriptionWatch& watch, live::WindowView& view,
                     const std::string& name, std::optional<PayloadImage>& next) {
  if (!watch.changed()) return false;
  const auto result = watch.rebuild();
  for (const auto& m : result.messages) std::cerr << m.text() << '\n';
  if (!result.image) {
    view.setTitle("intro: " + name + ": " +
                  (result.messages.empty() ? "does not build" : result.messages.front().text()));
    return false;
  }
  view.setTitle("intro: " + name);
  std::cerr << "intro: " << name << " was saved; the show starts again\n";
  next = *result.image;
  return true;
}

int runLive(const ShowOptions& showOptions, bool replaceFiles) {
  if (gLive.watch && !tools::isShowDescriptionName(showOptions.showPath)) {
    reportError("--watch needs a show description (a NAME.txt file) as SHOW");
    return kExitBadInput;
  }
  auto show = loadShow(showOptions);
  if (!show) return kExitBadInput;
  // Screenshots that could not be written are refused before the window opens.
  for (const auto& [seconds, path] : gLive.screenshotAt)
    if (auto problem = files::outputProblem(path, replaceFiles); !problem.empty()) {
      reportError(problem);
      return kExitBadInput;
    }

  LiveSession session;
  SDL_LogSetOutputFunction(discardSdlLog, nullptr);
  // Asked before SDL's video starts here: the probe runs in a child process.
  const live::DrawingPath drawing = gLive.drawing == "gpu"   ? live::DrawingPath::GraphicsProcessor
                                    : gLive.drawing == "cpu" ? live::DrawingPath::Cpu
                                                             : live::probeDrawingPath();
  int initialised = 0;
  {
    live::QuietStandardError quiet;
    initialised = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  if (initialised != 0) {
    reportError(std::string("cannot open a window (") + SDL_GetError() + "); " + kOtherWays);
    return kExitBadInput;
  }
  if (invisibleVideoDriverUnasked()) {
    reportError(
        "cannot open a window (no display: DISPLAY and WAYLAND_DISPLAY name no running "
        "server); " +
        std::string(kOtherWays));
    return kExitBadInput;
  }
  live::WindowOptions windowOptions = gLive.window;
  windowOptions.title = "intro: " + show->name;
  if (windowOptions.scale > 0) {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      const int fits = live::largestFittingScale({usable.w, usable.h}, !gLive.noAspectRatio);
      if (windowOptions.scale > fits) {
        reportError("warning: --scale " + std::to_string(windowOptions.scale) +
                    " does not fit the " + std::to_string(usable.w) + "x" +
                    std::to_string(usable.h) + " desktop; using --scale " + std::to_string(fits));
        windowOptions.scale = fits;
      }
    }
  }
  windowOptions.aspectCorrect = !gLive.noAspectRatio;
  windowOptions.vsync = !gLive.noVsync;
  windowOptions.drawing = drawing;
  std::string why;
  std::unique_ptr<live::WindowView> view;
  {
    live::QuietStandardError quiet;
    view = live::WindowView::open(windowOptions, why);
  }
  if (!view) {
    reportError("cannot open a window (" + why + "); " + kOtherWays);
    return kExitBadInput;
  }
  SDL_StopTextInput();

  live::LiveClock clock;
  std::unique_ptr<live::AudioOutput> audio;
  if (!gLive.mute) {
    {
      live::QuietStandardError quiet;
      const auto filter =
          gLive.speakerFilter == "flat" ? sound::SpeakerFilter::Flat : sound::SpeakerFilter::Cone;
      audio = live::AudioOutput::open(clock, gLive.volume_percent / 100.0, filter, why);
    }
    if (!audio) reportError("no audio device (" + why + "); playing without sound");
  }

  RunResult result;
  bool wroteCarriageReturn = false;  // the last run wrote its carriage return
  std::size_t screenshotsMissing = 0;
  std::optional<tools::DescriptionWatch> watch;
  if (gLive.watch) watch.emplace(showOptions.showPath, show->sources.files);
  PayloadImage image = show->image;
  while (true) {
    live::LiveHostOptions hostOptions;
    if (gLive.keyAt && gLive.keyAt->count() > 0)
      for (double s : showOptions.keyAt_s) hostOptions.scheduledKeys_ns.push_back(toNanos(s));
    for (const auto& [seconds, path] : gLive.screenshotAt)
      hostOptions.screenshots.push_back({toNanos(seconds), path});
    hostOptions.replaceFiles = replaceFiles;
    std::optional<PayloadImage> next;
    if (watch)
      hostOptions.restartWanted = [&] { return rebuiltForWatch(*watch, *view, show->name, next); };

    live::LiveHost host(*view, audio.get(), clock, gInterrupted, std::move(hostOptions));
    ShowRun run(image, host, show->startScreen);
    clock.resync(0, live::LiveClock::steadyNow_ns());  // virtual time 0 is now
    result = run.run();
    clock.setShowReached(result.end_ns);  // the sound plays out to the show's last change
    if (result.completed) host.playOut();
    if (!host.restartRequested() || !next) {
      wroteCarriageReturn = host.wroteCarriageReturn();
      screenshotsMissing = host.screenshotsMissing();
      break;
    }
    // The new show starts from time 0 on a fresh clock, and so does its sound.
    image = *next;
    if (audio) {
      const auto filter =
          gLive.speakerFilter == "flat" ? sound::SpeakerFilter::Flat : sound::SpeakerFilter::Cone;
      audio.reset();
      live::QuietStandardError quiet;
      audio = live::AudioOutput::open(clock, gLive.volume_percent / 100.0, filter, why);
    }
  }
  // Stopped early (window closed, Ctrl+C): the show's exit would have printed its carriage
  // return, so a script reading the output sees the same in either case.
  if (!wroteCarriageReturn) std::fputc('\r', stdout);
  std::fflush(stdout);
  audio.reset();
  view.reset();
  if (screenshotsMissing > 0)
    reportError("warning: " + std::to_string(screenshotsMissing) +
                " --screenshot-at picture(s) were not saved");
  return result.completed ? result.exitCode : kExitOk;
}

}  // namespace intro::cli
