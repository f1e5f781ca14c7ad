#include "headless/headless_run.h"

#include <chrono>
#include <cstdio>

#include "contract/holds_not_reached.h"
#include "contract/scheduled_keys.h"
#include "driver/show_run.h"
#include "files/interrupts.h"
#include "files/output_file.h"
#include "headless/headless_host.h"

namespace intro::headless {

namespace {

// The exit code a run stopped by its limit writes in its trace's exit record (the program's
// code for a run limit).
constexpr int kRunLimitExitRecord = 3;

}  // namespace

HeadlessResult runHeadless(const contract::LoadedShow& show, const HeadlessOptions& options) {
  HeadlessResult out;
  files::OutputFile traceFile;
  if (!options.tracePath.empty())
    if (auto error = traceFile.open(options.tracePath, options.force); !error.empty()) {
      out.outcome = contract::badInput(error);
      return out;
    }
  std::FILE* trace = traceFile.file();

  HeadlessHost host(contract::ScheduledKeys(options.keyTimes, options.pauseTimes), trace,
                    options.standardOutput);
  host.holdAt(options.holds);
  driver::ShowRun run(show.image, host, show.startScreen);
  if (options.maxRefreshes > 0) run.setTimeLimit(hw::refreshStart_ns(options.maxRefreshes));
  const auto started = std::chrono::steady_clock::now();
  const driver::RunResult result = run.run();
  out.real_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  out.ran = true;
  out.end_ns = result.end_ns;
  if (options.standardOutput) std::fflush(options.standardOutput);
  if (files::interrupted()) {
    out.outcome = {contract::Status::Interrupted, files::kInterruptedMessage};
    return out;
  }
  // A run stopped by its limit ends its trace as every run does, with the exit record.
  if (!result.completed) host.programExited(result.end_ns, kRunLimitExitRecord);
  if (trace)
    if (auto error = traceFile.commit(); !error.empty()) {
      out.outcome = {
          files::interrupted() ? contract::Status::Interrupted : contract::Status::BadInput, error};
      return out;
    }
  out.outcome.message = contract::holdsNotReached(options.holds, result.end_ns);
  if (!result.completed)
    out.outcome = {contract::Status::RunLimit, "the show was stopped after " +
                                                   std::to_string(options.maxRefreshes) +
                                                   " refreshes (--max-refreshes) before it ended"};
  return out;
}

}  // namespace intro::headless
