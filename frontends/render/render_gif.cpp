// `intro render -o OUT.gif`: the run as an animated GIF.
#include <memory>

#include "files/output_file.h"
#include "media/gif_animation.h"
#include "media/refresh_image.h"
#include "render/render_job.h"

namespace intro::render {

contract::Outcome renderGif(const RenderJob& job) {
  files::OutputFile out;
  if (auto error = out.open(job.outPath, job.force); !error.empty()) {
    return contract::badInput(error);
  }
  ProgressLine progress(job.progress);
  RenderHost host(contract::ScheduledKeys(job.keyTimes, job.pauseTimes), job.keyAfterScriptEnds,
                  &progress);
  std::unique_ptr<media::GifAnimation> gif;
  media::IndexedImage picture;
  host.onRefresh([&](const hw::RefreshView& view) {
    media::refreshToIndexed(view, picture);
    if (!gif) {  // the first refresh fixes the size when each mode keeps its own
      const FrameSize size = frameSizeFor(job.frame, picture.width, picture.height);
      gif = std::make_unique<media::GifAnimation>(out.file(), size.width, size.height);
    }
    gif->add(picture, view.start_ns);
  });
  RenderSignalGuard guard;
  const RunOutcome outcome = runForRender(job, host);
  progress.clear();
  if (outcome.interrupted) return interruptedOutcome();
  if (!gif) {
    return contract::badInput(job.outPath +
                              ": not written: the run ended before its first refresh");
  }
  return commitOutput(job, out, gif->finish(outcome.end_ns), outcome);
}

}  // namespace intro::render
