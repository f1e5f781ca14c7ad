// `intro render -o OUT.png --at TIME | --refresh N`: snapshots of chosen refreshes.
#include <cstdio>

#include "media/frame_scaler.h"
#include "media/in_order_jobs.h"
#include "media/png_writer.h"
#include "media/refresh_image.h"
#include "render/output_file.h"
#include "render/render_job.h"

namespace intro::render {

namespace {

std::string describeTime(hw::Nanos t_ns) {
  char s[32];
  std::snprintf(s, sizeof s, "%.3f s", static_cast<double>(t_ns) / 1e9);
  return s;
}

}  // namespace

int renderSnapshots(const RenderJob& job) {
  const auto& wanted = job.snapshots.refreshes;
  if (wanted.empty()) {
    cli::reportError(job.outPath + ": a .png render needs --at TIME or --refresh N");
    return cli::kExitBadInput;
  }
  // A refresh is complete when the next one begins.
  if (hw::refreshStart_ns(wanted.back() + 1) > job.limit_ns) {
    cli::reportError("refresh " + std::to_string(wanted.back()) +
                     " ends after the --duration limit of " + describeTime(job.limit_ns));
    return cli::kExitBadInput;
  }
  for (std::int64_t n : wanted)
    if (auto problem = outputProblem(snapshotPath(job.outPath, job.snapshots, n), job.force);
        !problem.empty()) {
      cli::reportError(problem);
      return cli::kExitBadInput;
    }

  ProgressLine progress(job.quiet);
  RenderHost host(hw::ScheduledKeys(job.keyTimes), job.keyAfterScriptEnds, &progress);
  // Snapshots are scaled and coded on worker threads and written in order. A refresh that looks
  // exactly like the snapshot before it reuses that one's bytes.
  struct Snapshot {
    std::string path;
    bool sameAsBefore = false;
    std::vector<std::uint8_t> png;
    std::string error;
  };
  const int level = wanted.size() > 1 ? media::kPngQuickest : media::kPngSmallest;
  media::InOrderJobs<Snapshot> coder;
  std::size_t next = 0;
  std::string error;
  std::vector<std::uint8_t> lastPng;
  auto writeSnapshot = [&](Snapshot s) {
    if (!error.empty()) return;
    if (!s.sameAsBefore) lastPng = std::move(s.png);
    OutputFile out;
    error = s.error.empty() ? out.open(s.path, job.force) : s.path + ": " + s.error;
    if (error.empty() &&
        std::fwrite(lastPng.data(), 1, lastPng.size(), out.file()) != lastPng.size())
      error = s.path + ": writing failed";
    if (error.empty()) error = out.commit();
    if (!error.empty()) host.stop();
  };
  media::IndexedImage picture, previous;
  std::int64_t previousN = -2;
  host.onRefresh([&](const hw::RefreshView& view) {
    if (next >= wanted.size() || view.n != wanted[next]) return;
    ++next;
    media::refreshToIndexed(view, picture);
    Snapshot s;
    s.path = snapshotPath(job.outPath, job.snapshots, view.n);
    s.sameAsBefore = previousN == view.n - 1 && picture.width == previous.width &&
                     picture.height == previous.height && picture.palette == previous.palette &&
                     picture.pixels == previous.pixels;
    std::swap(previous, picture);
    previousN = view.n;
    const FrameSize size = frameSizeFor(job.frame, previous.width, previous.height);
    media::IndexedImage source;
    if (!s.sameAsBefore) source = previous;
    coder.run(
        [s = std::move(s), source = std::move(source), size, level]() mutable {
          if (s.sameAsBefore) return std::move(s);
          const media::NearestScaler scaler(source.width, source.height, size.width, size.height);
          std::vector<std::uint8_t> scaled(static_cast<std::size_t>(size.width) * size.height);
          scaler.scale(source.pixels.data(), {0, 0, size.width, size.height}, scaled.data());
          s.error = media::encodePng({size.width, size.height, scaled.data(), source.palette},
                                     s.png, level);
          return std::move(s);
        },
        writeSnapshot);
    if (next == wanted.size()) host.stop();
  });
  InterruptGuard guard;
  const RunOutcome outcome = runForRender(job, host);
  coder.finish(writeSnapshot);
  progress.clear();
  if (!error.empty()) {
    cli::reportError(error);
    return cli::kExitBadInput;
  }
  if (outcome.interrupted) {
    cli::reportError("interrupted after " + std::to_string(next) + " of " +
                     std::to_string(wanted.size()) + " snapshots");
    return 130;
  }
  if (next < wanted.size()) {
    cli::reportError("the show ended at " + describeTime(outcome.end_ns) + ", before refresh " +
                     std::to_string(wanted[next]) + "; " + std::to_string(next) + " of " +
                     std::to_string(wanted.size()) + " snapshots written");
    return cli::kExitBadInput;
  }
  return cli::kExitOk;
}

}  // namespace intro::render
