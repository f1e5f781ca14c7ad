// `intro [SHOW]`: the live player's options, and what they ask of it (live/live_player).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <variant>

#include "cli/build_info.h"
#include "cli/commands.h"
#include "cli/desktop_launch.h"
#include "cli/hold_options.h"
#include "cli/option_values.h"
#include "cli/run_options.h"
#include "cli/standard_streams.h"
#include "description/show_source.h"
#include "description/show_watch.h"
#include "description/watch_builds.h"
#include "live/live_player.h"
#include "live/live_settings.h"
#include "live/pictures_folder.h"

namespace intro::cli {

namespace {

hw::Nanos toNanos(double seconds) {
  return static_cast<hw::Nanos>(seconds * static_cast<double>(hw::kNanosPerSecond));
}

// --watch: a description saved again is built anew. What `check` says of it goes to standard
// error; a show that does not build leaves its first fault in the title and on the picture while
// the last good show (or, when none has built yet, a black picture) plays on.
live::ShowUpdate rebuiltForWatch(description::WatchBuilds& builds, const std::string& name) {
  live::ShowUpdate update;
  std::optional<description::WatchBuilds::Build> build = builds.take();
  if (!build) return update;
  update.changed = true;
  std::string saved;  // the files the author saved, by name: "script.txt", not the show's
  for (const auto& f : build->saved) saved += (saved.empty() ? "" : ", ") + f.filename().string();
  if (saved.empty()) saved = name;
  auto& result = build->result;
  for (const auto& m : result.messages) writeMessage(m.text());
  if (!result.image) {
    const auto error = std::find_if(
        result.messages.begin(), result.messages.end(),
        [](const description::LintMessage& m) { return m.level == description::LintLevel::Error; });
    update.fault = error == result.messages.end() ? name + ": does not build" : error->text();
    update.title = "intro: " + name + ": " + update.fault;
    return update;
  }
  update.title = "intro: " + name;
  writeMessage("intro: " + saved + " was saved; the show starts again");
  update.image = std::move(result.image);
  return update;
}

}  // namespace

void addLiveOptions(CLI::App& app, LiveCommandOptions& options) {
  auto* group = "Live player";
  // Offered by every build, so that the desktop entry works with any: without SDL2 the refusal
  // goes to standard error alone.
  app.add_flag("--from-desktop", options.fromDesktop,
               "Started from the desktop (the desktop entry gives it): a show that cannot be "
               "played is also said in a message box, not only on standard error")
      ->group(group);
  if (!buildInfo().liveWindow) return;  // a build without SDL2 has no other live options
  app.add_option(
         "--scale", options.scale,
         "Window size in multiples of 320x240 (320x200 with --no-aspect-ratio), N from 1 to 1000; "
         "one larger than fits the desktop with the window's frame is brought down to the "
         "largest that fits, with a warning; default: the largest that fits")
      ->check(wholeNumber(1, 1000))
      ->option_text("N")
      ->group(group);
  app.add_flag("--fullscreen", options.fullScreen,
               "Start in full screen (F11 or Alt+Enter toggles it)")
      ->group(group);
  app.add_flag("--no-aspect-ratio", options.noAspectRatio,
               "Square pixels (320x200 shown 8:5) instead of the 4:3 of a VGA monitor")
      ->group(group);
  app.add_flag("--filtering", options.filtering, "Smooth (linear) scaling instead of sharp pixels")
      ->group(group);
  app.add_flag("--no-vsync", options.noVsync,
               "Present without waiting for the display's refresh (may tear)")
      ->group(group);
  options.drawingGiven =
      app.add_option(
             "--drawing", options.drawing,
             "How the window is drawn: gpu (SDL's renderer, scaled by the graphics processor), "
             "cpu (scaled by the processor into the window), or auto (gpu unless only a "
             "software rasteriser is there; found out beside the window and remembered for "
             "the display in the user's cache folder, cpu until then)")
          ->check(oneOf({"auto", "gpu", "cpu"}))
          ->option_text("auto|gpu|cpu")
          ->group(group);
  app.add_flag("--mute", options.mute, "No sound")->group(group);
  options.volumeGiven =
      app.add_option("--volume", options.volume_percent, "Sound volume in percent (default 50)")
          ->check(wholeNumber(0, 100))
          ->option_text("PERCENT")
          ->group(group);
  app.add_option("--speaker-filter", options.speakerFilter,
                 "The speaker's sound: cone (a small PC speaker's, the default) or flat (no "
                 "speaker colouring, so high notes are as loud as the rest)")
      ->check(oneOf({"cone", "flat"}))
      ->option_text("cone|flat")
      ->group(group);
  app.add_option("--screenshot-at", options.screenshotAt,
                 "Save the window's picture of the refresh showing at virtual time SECONDS as a "
                 "PNG file (repeatable; F12 saves one at any time)")
      ->option_text("SECONDS FILE")
      ->group(group);
  app.add_option("--screenshot-size", options.screenshotSize,
                 "What F12 saves (into the desktop's pictures folder, or the working folder where "
                 "none is set): show, the show's own picture (320x200, or 720x400 for the text "
                 "screen; the default), or window, the picture as the window shows it")
      ->check(oneOf({"show", "window"}))
      ->option_text("show|window")
      ->group(group);
  app.add_flag("--no-remember", options.noRemember,
               "Neither use nor save the window's remembered settings (its size and place, full "
               "screen, volume, mute, drawing), kept in $XDG_CONFIG_HOME/intro/live-window.conf")
      ->group(group);
  app.add_flag("--watch", options.watch,
               "With a show description (NAME.txt): build it again and restart the show in the "
               "same window whenever a file it names is saved; a fault goes to standard error, the "
               "title and the picture while the last good show plays on (one that does not build "
               "at the start waits on a black picture until a save mends it)")
      ->group(group);
  options.keyAt = app.get_option_no_throw("--key-at");
}

int runLive(const ShowOptions& showOptions, const LiveCommandOptions& o, bool replaceFiles) {
  if (o.watch && !description::isShowDescriptionName(showOptions.showPath))
    return refuseLive("--watch needs a show description (a NAME.txt file) as SHOW", o.fromDesktop);
  if (!noHoldsInWindow(showOptions)) return kExitBadInput;
  description::BuildSources sources;
  // A watched description that does not build yet opens the window all the same, with its fault,
  // and plays once a save mends it.
  std::string fault;
  auto read = readShow(showOptions, &sources, o.watch ? &fault : nullptr);
  if (auto* refusal = std::get_if<std::string>(&read)) return refuseLive(*refusal, o.fromDesktop);
  if (!fault.empty()) reportError(fault);
  auto* show = &std::get<LoadedShow>(read);
  live::LivePlayerOptions options;
  // What the window remembers from the last run, where the command line says nothing.
  const std::string settingsFile =
      o.noRemember ? std::string()
                   : live::settingsPath([](const char* n) { return std::getenv(n); });
  const live::SettingsRead remembered = live::readSettings(settingsFile);
  if (!remembered.warning.empty()) reportError("warning: " + remembered.warning);
  const live::LiveSettings& r = remembered.settings;
  options.window.scale = o.scale;
  options.window.place = r.window;
  // --scale asks for a window; --fullscreen for full screen.
  options.window.fullScreen = o.fullScreen || (o.scale == 0 && r.fullScreen);
  options.window.filtering = o.filtering;
  options.window.aspectCorrect = !o.noAspectRatio;
  options.window.vsync = !o.noVsync;
  options.window.drawing = o.drawing == "gpu"   ? live::DrawingPath::GraphicsProcessor
                           : o.drawing == "cpu" ? live::DrawingPath::Cpu
                                                : live::DrawingPath::Automatic;
  if (o.drawingGiven->count() == 0) options.window.drawing = r.drawing;
  options.mute = o.mute;
  options.sound = r.sound;
  if (o.volumeGiven->count() > 0) options.sound = {o.volume_percent, false};
  if (o.mute) options.sound.muted = true;
  if (!settingsFile.empty())
    options.remember = [&settingsFile](const live::LiveSettings& left) {
      if (const std::string why = live::writeSettings(settingsFile, left); !why.empty())
        reportError("warning: " + why);
    };
  options.speakerFilter =
      o.speakerFilter == "flat" ? sound::SpeakerFilter::Flat : sound::SpeakerFilter::Cone;
  // Without --key-at only the keyboard ends the show (the default of 10 s is for runs with no
  // window).
  if (o.keyAt && o.keyAt->count() > 0)
    for (double s : showOptions.keyAt_s) options.host.scheduledKeys_ns.push_back(toNanos(s));
  for (double s : showOptions.resumeAt_s) options.host.scheduledKeys_ns.push_back(toNanos(s));
  for (double s : showOptions.pauseAt_s) options.host.scheduledPauses_ns.push_back(toNanos(s));
  for (const auto& [seconds, path] : o.screenshotAt)
    options.host.screenshots.push_back({toNanos(seconds), path});
  options.host.replaceFiles = replaceFiles;
  options.host.standardOutput = stdout;
  options.window.title = "intro: " + show->name + (fault.empty() ? "" : ": " + fault);
  options.fault = fault;
  options.tell = [](const std::string& line) { reportError(line); };
  options.host.screenshotFolder =
      live::picturesFolder([](const char* name) { return std::getenv(name); });
  options.host.screenshotAtWindowSize = o.screenshotSize == "window";
  options.displayLost = [] {
    reportError("the display went away (its connection closed); the show stopped");
    std::_Exit(kExitDisplayLost);
  };
  std::optional<description::WatchBuilds> builds;
  if (o.watch) {
    builds.emplace(description::DescriptionWatch(showOptions.showPath, sources.files));
    options.showUpdate = [&builds, name = show->name] { return rebuiltForWatch(*builds, name); };
  }
  return finishLive(live::playLive(*show, options), o.fromDesktop);
}

}  // namespace intro::cli
