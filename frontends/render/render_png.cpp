// `intro render -o OUT.png --at TIME | --refresh N`: snapshots of chosen refreshes.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "files/output_file.h"
#include "files/output_folder.h"
#include "files/printable.h"
#include "media/frame_scaler.h"
#include "media/in_order_jobs.h"
#include "media/png_series.h"
#include "media/png_writer.h"
#include "media/refresh_image.h"
#include "render/render_job.h"
#include "workers/worker_pool.h"

namespace intro::render {

namespace {

std::string describeTime(hw::Nanos t_ns) {
  char s[32];
  std::snprintf(s, sizeof s, "%.3f s", static_cast<double>(t_ns) / 1e9);
  return s;
}

// The show ended before snapshot `written` of the plan and those after it: which they are, how
// many were written, and what ended the show.
contract::Outcome endedBeforeSnapshots(const RenderJob& job, const RunOutcome& outcome,
                                       std::size_t written) {
  const auto& wanted = job.snapshots.refreshes;
  const std::int64_t first = wanted[written];
  const std::size_t missing = wanted.size() - written;
  std::string what =
      "refresh " + std::to_string(first) + " at " + describeTime(hw::refreshStart_ns(first));
  if (missing > 1) what += " and " + std::to_string(missing - 1) + " more";
  const std::string kept = written == 0 ? "nothing was written"
                                        : std::to_string(written) + " of " +
                                              std::to_string(wanted.size()) + " snapshots written";
  std::string cause;
  if (job.keyAfterScriptEnds && job.keyTimes.empty()) {
    cause = "the key after the script's end (--key-after-script) ended it";
  } else if (!job.keyTimes.empty()) {
    cause = "the key at " +
            describeTime(*std::min_element(job.keyTimes.begin(), job.keyTimes.end())) +
            " ended it: a later --key-at keeps it running";
  }
  return {contract::Status::RunLimit, "the show ended at " + describeTime(outcome.end_ns) +
                                          ", before " + what + "; " + kept +
                                          (cause.empty() ? "" : " (" + cause + ")")};
}

}  // namespace

contract::Outcome renderSnapshots(const RenderJob& job) {
  const auto& wanted = job.snapshots.refreshes;
  if (wanted.empty()) {
    return contract::badInput(job.outPath + ": a .png render needs --at TIME or --refresh N");
  }
  // A refresh is complete when the next one begins.
  if (hw::refreshStart_ns(wanted.back() + 1) > outputLimit_ns(job)) {
    return contract::badInput("refresh " + std::to_string(wanted.back()) +
                              " ends after the --duration limit of " + describeTime(job.limit_ns));
  }
  for (std::int64_t n : wanted)
    if (auto problem = files::outputProblem(snapshotPath(job.outPath, job.snapshots, n), job.force);
        !problem.empty()) {
      return contract::badInput(problem);
    }

  ProgressLine progress(job.progress);
  progress.setEnd(hw::refreshStart_ns(wanted.back() + 1));  // the run stops after the last one
  RenderHost host(contract::ScheduledKeys(job.keyTimes, job.pauseTimes), job.keyAfterScriptEnds,
                  &progress);
  // Snapshots are scaled, coded and written on worker threads.
  // One snapshot is one output file; a series is written into a staging folder and moved into
  // place when every snapshot is there, so that a failure or Ctrl+C leaves nothing behind.
  const bool several = wanted.size() > 1;
  files::OutputFolder folder;
  if (several)
    if (auto error = folder.open(files::folderOf(job.outPath), job.force, false); !error.empty()) {
      return contract::badInput(error);
    }
  auto writeSeriesFile = [&folder](const std::string& path, const media::PngSeries::Png& png) {
    if (!png.error.empty()) return files::printable(path) + ": " + png.error;
    return folder.add(std::filesystem::path(path).filename().string(), png.pieces());
  };
  // A series is coded for speed (most of its rows are those of the snapshot before), a single
  // snapshot for the smallest file.
  media::PngSeries series(media::kPngQuickest);
  // A job also writes its file and waits for the disk at times: on a machine of few processors a
  // few more jobs than processors keep them busy (two processors: 4 jobs 15 % quicker than 2).
  media::InOrderJobs<std::string> jobs(
      std::max<std::size_t>(4, workers::WorkerPool::shared().threads()));
  std::string error;
  auto takeResult = [&](std::string result) {
    if (result.empty() || !error.empty()) return;
    error = std::move(result);
    host.stop();
  };
  std::size_t next = 0;
  media::IndexedImage picture;
  host.onRefresh([&](const hw::RefreshView& view) {
    if (next >= wanted.size() || view.n != wanted[next]) return;
    ++next;
    media::refreshToIndexed(view, picture);
    const std::string path = snapshotPath(job.outPath, job.snapshots, view.n);
    const FrameSize size = frameSizeFor(job.frame, picture.width, picture.height);
    if (several) {
      jobs.run([code = series.next(picture, size.width, size.height), path,
                writeSeriesFile] { return writeSeriesFile(path, code()); },
               takeResult);
    } else {
      jobs.run(
          [source = picture, size, path, force = job.force] {
            const media::NearestScaler scaler(source.width, source.height, size.width, size.height);
            std::vector<std::uint8_t> scaled(static_cast<std::size_t>(size.width) * size.height);
            scaler.scale(source.pixels.data(), {0, 0, size.width, size.height}, scaled.data());
            std::vector<std::uint8_t> png;
            if (auto e = media::encodePng({size.width, size.height, scaled.data(), source.palette},
                                          png, media::kPngSmallest);
                !e.empty())
              return files::printable(path) + ": " + e;
            return files::writeFile(path, png, force);
          },
          takeResult);
    }
    if (next == wanted.size()) host.stop();
  });
  RenderSignalGuard guard;
  const RunOutcome outcome = runForRender(job, host);
  jobs.finish(takeResult);
  progress.clear();
  if (outcome.interrupted) return interruptedOutcome();
  if (!error.empty()) {
    return contract::badInput(error);
  }
  // The show may end before the last snapshots: those it showed are written (a series together),
  // the others named, and the run counts as stopped early.
  if (several && next > 0)
    if (auto e = folder.commit(); !e.empty()) {
      return {files::interrupted() ? contract::Status::Interrupted : contract::Status::BadInput, e};
    }
  if (next < wanted.size()) return endedBeforeSnapshots(job, outcome, next);
  return {};
}

}  // namespace intro::render
