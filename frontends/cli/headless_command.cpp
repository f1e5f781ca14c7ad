// `intro --headless`: the show on the virtual PC with no window, as fast as the machine allows,
// with keystrokes at given virtual times, and an optional trace of everything it produced.
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/commands.h"
#include "cli/hold_options.h"
#include "cli/option_values.h"
#include "cli/process_clock.h"
#include "cli/run_options.h"
#include "cli/standard_streams.h"
#include "headless/headless_run.h"

namespace intro::cli {

namespace {

// A limit of about 165 days of virtual time: far beyond any show, and small enough that no time
// computed from it (in nanoseconds, 64 bits) can overflow.
constexpr std::int64_t kMaxRefreshesLimit = 1'000'000'000;
}  // namespace

void addHeadlessOptions(CLI::App& app, HeadlessCommandOptions& options) {
  const char* group = "Headless run";
  app.add_flag("--headless", options.headless,
               "Run the show with no window, as fast as possible, with keystrokes at --key-at")
      ->group(group);
  app.add_option("--trace", options.tracePath,
                 "Write a JSON Lines trace of every refresh, speaker change, key and the exit to "
                 "this file")
      ->option_text("FILE")
      ->group(group);
  app.add_option("--max-refreshes", options.maxRefreshes,
                 "Stop after this many refreshes of virtual time (exit code 3)")
      ->check(wholeNumber(1, kMaxRefreshesLimit))
      ->option_text("N")
      ->group(group);
  app.add_flag("--bench", options.bench,
               "Report on standard error how fast the run went (virtual seconds per real second): "
               "the show's own run, and the whole process with its start-up and the trace; and "
               "the peak memory")
      ->group(group);
}

void addForceOption(CLI::App& app, HeadlessCommandOptions& options) {
  app.add_flag("--force", options.force,
               "Replace output files that exist (--trace, --screenshot-at); a symbolic link is "
               "replaced itself, never written through");
}

int runHeadless(const ShowOptions& showOptions, const HeadlessCommandOptions& o) {
  auto holds = scheduledHolds(showOptions);
  if (!holds) return kExitBadInput;
  auto show = loadShow(showOptions);
  if (!show) return kExitBadInput;
  headless::HeadlessOptions options;
  options.holds = std::move(*holds);
  for (double s : showOptions.keyAt_s)
    options.keyTimes.push_back(
        static_cast<hw::Nanos>(s * static_cast<double>(hw::kNanosPerSecond)));
  for (double s : showOptions.resumeAt_s)
    options.keyTimes.push_back(
        static_cast<hw::Nanos>(s * static_cast<double>(hw::kNanosPerSecond)));
  for (double s : showOptions.pauseAt_s)
    options.pauseTimes.push_back(
        static_cast<hw::Nanos>(s * static_cast<double>(hw::kNanosPerSecond)));
  options.tracePath = o.tracePath;
  options.force = o.force;
  options.maxRefreshes = o.maxRefreshes;
  options.standardOutput = stdout;
  const headless::HeadlessResult result = headless::runHeadless(*show, options);
  if (o.bench && result.ran) {
    // The show's own run, and the whole process: start-up (loading the program and the show) and
    // the trace's last writes and flush to the disk included.
    const double whole_s = processSeconds();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double virtual_s = static_cast<double>(result.end_ns) / 1e9;
    char line[256];
    std::snprintf(line, sizeof line,
                  "intro: %.1f virtual s; the show ran in %.3f real s: %.0f times real time; the "
                  "whole process in %.3f s: %.0f times real time; peak memory %.1f MB",
                  virtual_s, result.real_s, virtual_s / result.real_s, whole_s, virtual_s / whole_s,
                  static_cast<double>(usage.ru_maxrss) / 1024.0);
    writeMessage(line);
  }
  return finish(result.outcome);
}

}  // namespace intro::cli
