#include "render/render_job.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "contract/holds_not_reached.h"

namespace intro::render {

std::optional<OutputKind> outputKindOf(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".png") return OutputKind::Png;
  if (ext == ".gif") return OutputKind::Gif;
  if (ext == ".wav") return OutputKind::Wav;
  if (ext == ".mp4") return OutputKind::Mp4;
  if (ext == ".mkv") return OutputKind::Mkv;
  if (ext == ".webm") return OutputKind::Webm;
  return std::nullopt;
}

RunOutcome runForRender(const RenderJob& job, RenderHost& host) {
  host.holdAt(job.holds);
  auto run = std::make_unique<driver::ShowRun>(job.show->image, host, job.show->startScreen, &host);
  run->setTimeLimit(job.limit_ns);
  RunOutcome outcome;
  outcome.result = run->run();
  outcome.interrupted = RenderSignalGuard::interrupted();
  outcome.limitReached = outcome.result.stoppedBy == hw::RunStopped::Reason::TimeLimit;
  // A run stopped by its limit has shown everything up to the limit, though its clock stands at
  // the last step before it.
  outcome.end_ns =
      job.holds.outputTime(outcome.limitReached ? job.limit_ns : outcome.result.end_ns);
  return outcome;
}

hw::Nanos outputLimit_ns(const RenderJob& job) { return job.holds.outputTime(job.limit_ns); }

contract::Outcome writtenOutcome(const RenderJob& job, const RunOutcome& outcome) {
  if (!outcome.limitReached)
    return {contract::Status::Ok, contract::holdsNotReached(job.holds, outcome.result.end_ns)};
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(job.limit_ns) / 1e9);
  std::string held;
  if (!job.holds.empty()) {
    char output[64];
    std::snprintf(output, sizeof output, "; %g s of output with the holds",
                  static_cast<double>(outcome.end_ns) / 1e9);
    held = output;
  }
  return {contract::Status::RunLimit, "the show was stopped at " + std::string(seconds) +
                                          " s (--duration" + held + ") before it ended; " +
                                          job.outPath + " holds what it showed until then"};
}

contract::Outcome commitOutput(const RenderJob& job, files::OutputFile& out, bool writerOk,
                               const RunOutcome& outcome) {
  if (!writerOk) return contract::badInput(job.outPath + ": writing failed");
  if (auto error = out.commit(); !error.empty()) return contract::badInput(error);
  return writtenOutcome(job, outcome);
}

contract::Outcome interruptedOutcome() {
  return {contract::Status::Interrupted, files::kInterruptedMessage};
}

}  // namespace intro::render
