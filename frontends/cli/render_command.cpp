// `intro render`: the offline renderer. Runs the show on the virtual PC as fast as the machine
// allows and writes what a person would have seen and heard; OUT's extension picks the kind.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "cli/command_line_errors.h"
#include "cli/commands.h"
#include "cli/help_text.h"
#include "cli/hold_options.h"
#include "cli/option_values.h"
#include "cli/run_options.h"
#include "render/render_job.h"

namespace intro::cli {

namespace {

// The render's progress line on the terminal, drawn over the one before.
void drawProgressLine(const std::string& line) {
  if (line.empty())
    std::fputs("\r\033[K", stderr);
  else
    std::fprintf(stderr, "\rintro: %s\033[K", line.c_str());
  std::fflush(stderr);
}

struct RenderCommandOptions {
  ShowOptions show;
  std::string outPath;
  std::vector<std::string> at, refresh;
  std::string size;
  int scale = 0;  // 0: not given
  bool rawAspect = false;
  int fps = 0;
  std::string speakerFilter;  // empty: not given (cone)
  std::uint64_t keyAfterScript = 0;
  double duration_s = 600;
  bool force = false;
  bool quiet = false;
};

int runRender(const RenderCommandOptions& o, bool keyAtGiven, bool keyAfterScriptGiven) {
  using namespace intro::render;
  RenderJob job;
  job.outPath = o.outPath;
  const auto kind = outputKindOf(o.outPath);
  if (!kind) {
    reportError(o.outPath +
                ": the output's extension names its kind: .png, .gif, .wav, .mp4, "
                ".mkv or .webm");
    return kExitBadInput;
  }
  job.kind = *kind;
  if (job.kind != OutputKind::Png && !(o.at.empty() && o.refresh.empty())) {
    reportError("--at and --refresh choose .png snapshots; a " +
                std::filesystem::path(o.outPath).extension().string() +
                " render takes the whole run");
    return kExitBadInput;
  }
  if (auto error = planSnapshots(o.at, o.refresh, job.snapshots); !error.empty()) {
    reportError(error);
    return kExitBadInput;
  }
  job.frame.scale = o.scale > 0 ? o.scale : o.rawAspect ? 1 : 2;
  job.frame.rawAspect = o.rawAspect;
  if (!o.size.empty())
    if (auto error = parseFrameSize(o.size, job.frame); !error.empty()) {
      reportError(error);
      return kExitBadInput;
    }
  const bool video =
      job.kind == OutputKind::Mp4 || job.kind == OutputKind::Mkv || job.kind == OutputKind::Webm;
  if (o.fps > 0 && !video) {
    reportError("--fps sets the frame rate of .mp4, .mkv and .webm video");
    return kExitBadInput;
  }
  job.fps = o.fps;
  if (!o.speakerFilter.empty() && (job.kind == OutputKind::Png || job.kind == OutputKind::Gif)) {
    reportError("--speaker-filter sets the sound of .wav and video; a " +
                std::filesystem::path(o.outPath).extension().string() + " has none");
    return kExitBadInput;
  }
  job.speakerFilter =
      o.speakerFilter == "flat" ? sound::SpeakerFilter::Flat : sound::SpeakerFilter::Cone;
  job.force = o.force;
  if (!o.quiet && isatty(STDERR_FILENO)) job.progress = drawProgressLine;
  job.limit_ns = static_cast<hw::Nanos>(std::llround(o.duration_s * 1e9));
  // With --key-after-script the default keystroke at 10 s would cut the script short.
  if (keyAtGiven || !keyAfterScriptGiven)
    for (double s : o.show.keyAt_s)
      job.keyTimes.push_back(static_cast<hw::Nanos>(std::llround(s * 1e9)));
  for (double s : o.show.resumeAt_s)
    job.keyTimes.push_back(static_cast<hw::Nanos>(std::llround(s * 1e9)));
  for (double s : o.show.pauseAt_s)
    job.pauseTimes.push_back(static_cast<hw::Nanos>(std::llround(s * 1e9)));
  if (keyAfterScriptGiven) job.keyAfterScriptEnds = o.keyAfterScript;
  auto holds = scheduledHolds(o.show);
  if (!holds) return kExitBadInput;
  job.holds = std::move(*holds);

  auto show = loadShow(o.show);
  if (!show) return kExitBadInput;
  job.show = &*show;
  switch (job.kind) {
    case OutputKind::Png:
      return finish(renderSnapshots(job));
    case OutputKind::Gif:
      return finish(renderGif(job));
    case OutputKind::Wav:
      return finish(renderWav(job));
    default:
      return finish(renderVideo(job));
  }
}

}  // namespace

void addRenderCommand(CLI::App& app, int& exitCode) {
  static RenderCommandOptions o;
  CLI::App* sub = app.add_subcommand(
      "render",
      "Run the show on the virtual PC as fast as possible and write what a person would have "
      "seen and heard. OUT's extension picks the kind: .png (snapshots, with --at or --refresh), "
      ".gif (animated), .wav (the tune, 48 kHz), .mp4, .mkv or .webm (picture and sound, through "
      "the ffmpeg program)");
  describeCommand(*sub, {"intro render [SHOW] -o OUT [OPTIONS]",
                         {{"intro render -o show.gif --key-after-script 1",
                           "the built-in show once through, as an animated GIF"},
                          {"intro render SHOW.EXE --at 5 --at 12.5 -o shot.png",
                           "two snapshots, shot-NNNNNN.png, numbered by refresh"},
                          {"intro render SHOW.EXE --scale 3 -o show.mp4",
                           "a 960x720 video with sound (needs the ffmpeg program)"}}});
  addShowOptions(*sub, o.show);
  neededAs(
      sub->add_option("-o,--output", o.outPath, "The file to write; its extension picks the kind")
          ->option_text("OUT")
          ->required(),
      "an output file (-o OUT)");
  const char* snapshots = "Snapshots (.png)";
  sub->add_option("--at", o.at,
                  "Snapshot of the refresh showing at this virtual time in seconds, or of every "
                  "refresh in a range FIRST-LAST (repeatable; several are numbered "
                  "OUT-NNNNNN.png by refresh; with --hold-at, times and refreshes are the "
                  "output's, held ones counted)")
      ->option_text("SECONDS")
      ->group(snapshots);
  sub->add_option("--refresh", o.refresh,
                  "Snapshot of refresh N (from 0), or of every refresh in a range FIRST-LAST "
                  "(repeatable)")
      ->option_text("N")
      ->group(snapshots);
  const char* picture = "Picture (not for .wav)";
  auto* size = sub->add_option("--size", o.size,
                               "Picture size WIDTHxHEIGHT; every refresh is stretched to it")
                   ->option_text("WxH")
                   ->group(picture);
  sub->add_option("--scale", o.scale,
                  "Picture size as a multiple: a 4:3 frame of 320N x 240N (default 2: 640x480), "
                  "or with --no-aspect-ratio N times the mode's own dots (default 1)")
      ->check(wholeNumber(1, render::kMaxScale))
      ->option_text("N")
      ->excludes(size)
      ->group(picture);
  sub->add_flag("--no-aspect-ratio", o.rawAspect,
                "Keep the mode's own dots (320x200 picture, 720x400 text screen) instead of the "
                "monitor's 4:3 frame; an animation takes the size of its first refresh")
      ->excludes(size)
      ->group(picture);
  sub->add_option("--fps", o.fps,
                  "Video: N frames a second, each showing the refresh on screen at its time (for "
                  "sites and players that want a common rate such as 60 or 30); by default every "
                  "refresh is one frame, at the display's 70.086 Hz")
      ->check(wholeNumber(1, 240))
      ->option_text("N")
      ->group(picture);
  sub->add_option("--speaker-filter", o.speakerFilter,
                  "The sound of .wav and video: cone (a small PC speaker's, the default) or flat "
                  "(no speaker colouring, so high notes are as loud as the rest)")
      ->check(oneOf({"cone", "flat"}))
      ->option_text("cone|flat");
  sub->add_option("--key-after-script", o.keyAfterScript,
                  "The keystroke comes once the script has met its end marker N times (to "
                  "capture a whole show once); without --key-at, no keystroke comes at 10 s")
      ->check(wholeNumber(1, 1000000))
      ->option_text("N");
  sub->add_option("--duration", o.duration_s,
                  "Hard limit of virtual time in seconds (default 600): the render stops there "
                  "even if the show has not ended (exit code 3; what was shown until then is "
                  "written)")
      ->check(seconds(0.001, 86400.0))
      ->option_text("SECONDS");
  sub->add_flag("--force", o.force, "Replace OUT if it exists");
  sub->add_flag("-q,--quiet", o.quiet, "No progress line on standard error");
  sub->callback([sub, picture, &exitCode] {
    if (render::outputKindOf(o.outPath) == render::OutputKind::Wav)
      refuseGroup(*sub, picture, "sets the picture; a .wav render has only sound");
    exitCode = runRender(o, sub->get_option("--key-at")->count() > 0,
                         sub->get_option("--key-after-script")->count() > 0);
  });
}

}  // namespace intro::cli
