// `intro --headless`: the show on the virtual PC with no window, as fast as the machine allows,
// with keystrokes at given virtual times, and an optional trace of everything it produced.
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "cli/commands.h"
#include "cli/option_values.h"
#include "cli/run_options.h"
#include "driver/show_run.h"
#include "files/interrupts.h"
#include "files/output_file.h"
#include "headless/headless_host.h"
#include "hw/scheduled_keys.h"

namespace intro::cli {

namespace {

struct HeadlessOptions {
  bool headless = false;
  std::string tracePath;
  std::int64_t maxRefreshes = 0;
  bool bench = false;
  bool force = false;
};
// A limit of about 165 days of virtual time: far beyond any show, and small enough that no time
// computed from it (in nanoseconds, 64 bits) can overflow.
constexpr std::int64_t kMaxRefreshesLimit = 1'000'000'000;
HeadlessOptions gOptions;

}  // namespace

void addHeadlessOptions(CLI::App& app) {
  const char* group = "Headless run";
  app.add_flag("--headless", gOptions.headless,
               "Run the show with no window, as fast as possible, with keystrokes at --key-at")
      ->group(group);
  app.add_option("--trace", gOptions.tracePath,
                 "Write a JSON Lines trace of every refresh, speaker change, key and the exit to "
                 "this file")
      ->option_text("FILE")
      ->group(group);
  app.add_option("--max-refreshes", gOptions.maxRefreshes,
                 "Stop after this many refreshes of virtual time (exit code 3)")
      ->check(wholeNumber(1, kMaxRefreshesLimit))
      ->option_text("N")
      ->group(group);
  app.add_flag("--bench", gOptions.bench,
               "Report on standard error how fast the run went (virtual seconds per real second) "
               "and the peak memory")
      ->group(group);
}

void addForceOption(CLI::App& app) {
  app.add_flag("--force", gOptions.force,
               "Replace output files that exist (--trace, --screenshot-at); a symbolic link is "
               "replaced itself, never written through");
}

bool headlessRequested() { return gOptions.headless; }
bool outputsMayBeReplaced() { return gOptions.force; }

int runHeadless(const ShowOptions& showOptions) {
  auto show = loadShow(showOptions);
  if (!show) return kExitBadInput;

  files::OutputFile traceFile;
  if (!gOptions.tracePath.empty())
    if (auto error = traceFile.open(gOptions.tracePath, gOptions.force); !error.empty()) {
      reportError(error);
      return kExitBadInput;
    }
  std::FILE* trace = traceFile.file();
  std::vector<hw::Nanos> keyTimes;
  for (double s : showOptions.keyAt_s)
    keyTimes.push_back(static_cast<hw::Nanos>(s * static_cast<double>(hw::kNanosPerSecond)));

  headless::HeadlessHost host(hw::ScheduledKeys(std::move(keyTimes)), trace);
  ShowRun run(show->image, host, show->startScreen);
  if (gOptions.maxRefreshes > 0) run.setTimeLimit(hw::refreshStart_ns(gOptions.maxRefreshes));
  const auto started = std::chrono::steady_clock::now();
  const RunResult result = run.run();
  const std::chrono::duration<double> real = std::chrono::steady_clock::now() - started;
  std::fflush(stdout);
  if (gOptions.bench) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double virtual_s = static_cast<double>(result.end_ns) / 1e9;
    std::fprintf(
        stderr, "intro: %.1f virtual s in %.3f real s: %.0f times real time; peak memory %.1f MB\n",
        virtual_s, real.count(), virtual_s / real.count(),
        static_cast<double>(usage.ru_maxrss) / 1024.0);
  }
  if (files::interrupted()) {
    reportError(files::kInterruptedMessage);
    return files::kExitInterrupted;
  }
  // A run stopped by its limit ends its trace as every run does, with the exit record.
  if (!result.completed) host.programExited(result.end_ns, kExitRunLimit);
  if (trace)
    if (auto error = traceFile.commit(); !error.empty()) {
      reportError(error);
      return files::interrupted() ? files::kExitInterrupted : kExitBadInput;
    }
  if (!result.completed) {
    reportError("the show was stopped after " + std::to_string(gOptions.maxRefreshes) +
                " refreshes (--max-refreshes) before it ended");
    return kExitRunLimit;
  }
  return result.exitCode;
}

}  // namespace intro::cli
