#include "render/video_stretch.h"

#include <algorithm>
#include <memory>

#include "media/frame_scaler.h"
#include "media/in_order_jobs.h"
#include "media/refresh_image.h"
#include "media/video_frame.h"
#include "render/child_process.h"

namespace intro::render {

namespace {

// How many output frames at fps fall before t_ns: frame k stands at k / fps seconds.
std::int64_t framesBefore(hw::Nanos t_ns, int fps) {
  return (std::max<hw::Nanos>(t_ns, 0) * fps + hw::kNanosPerSecond - 1) / hw::kNanosPerSecond;
}

// A picture waiting to be converted, and how many frames in a row show it.
struct PendingFrame {
  media::IndexedImage picture;
  std::shared_ptr<const media::NearestScaler> scaler;
  std::int64_t copies = 0;
};

struct ConvertedFrame {
  std::unique_ptr<std::uint8_t[]> yuv;  // not cleared first: every byte is written
  std::size_t bytes = 0;
  std::int64_t copies = 0;
};

}  // namespace

int videoStretchCount(std::int64_t frames) {
  constexpr std::int64_t kShortestStretch = 250;
  return static_cast<int>(std::clamp<std::int64_t>(frames / kShortestStretch, 1, 4));
}

std::string videoFrameRate(int fps) {
  return fps > 0 ? std::to_string(fps) : "125875/1796";  // 25,175,000 / 359,200 reduced
}

std::int64_t videoDuration_us(std::int64_t frames, int fps) {
  if (fps > 0) return (frames * 1'000'000 + fps / 2) / fps;
  // A refresh lasts 14,368,000 / 1,007 microseconds.
  const __int128 t_us = (static_cast<__int128>(frames) * (hw::kRefreshNumerator_ns / 1000) +
                         hw::kRefreshDenominator / 2) /
                        hw::kRefreshDenominator;
  return static_cast<std::int64_t>(t_us);
}

std::int64_t videoFramesUntil(hw::Nanos end_ns, int fps) {
  return fps > 0 ? framesBefore(end_ns, fps) : hw::refreshAt(std::max<hw::Nanos>(end_ns, 0)) + 1;
}

StretchOutcome encodeStretch(const RenderJob& job, const VideoStretch& stretch,
                             const StretchEncoder& encoder, const std::atomic<bool>& abandoned,
                             std::atomic<std::int64_t>& framesMade) {
  RenderHost host(contract::ScheduledKeys(job.keyTimes, job.pauseTimes), job.keyAfterScriptEnds);
  ChildProcess ffmpeg;
  StretchOutcome result;
  std::string& error = result.error;
  FrameSize size;
  bool sized = false, started = false, stoppedTaking = false;
  std::int64_t refreshes = 0;
  std::vector<std::shared_ptr<const media::NearestScaler>> scalers;  // one for each source size
  auto scalerFor = [&](const media::IndexedImage& p) {
    for (const auto& s : scalers)
      if (s->srcWidth() == p.width && s->srcHeight() == p.height) return s;
    scalers.push_back(
        std::make_shared<media::NearestScaler>(p.width, p.height, size.width, size.height));
    return scalers.back();
  };
  // Frames are converted on worker threads and go to ffmpeg in order; a picture that stays is
  // converted once and sent once for each frame that shows it.
  media::InOrderJobs<ConvertedFrame> converter(static_cast<std::size_t>(encoder.converters));
  auto send = [&](ConvertedFrame frame) {
    for (std::int64_t i = 0; i < frame.copies && error.empty(); ++i)
      if (!ffmpeg.write(frame.yuv.get(), frame.bytes)) {
        error = job.outPath + ": ffmpeg stopped taking frames";
        stoppedTaking = true;
        host.stop();
      }
  };
  PendingFrame pending;
  auto convertPending = [&] {
    if (pending.copies == 0) return;
    converter.run(
        [p = std::move(pending)] {
          const std::size_t bytes = media::yuv420Bytes(p.scaler->dstWidth(), p.scaler->dstHeight());
          ConvertedFrame f{std::make_unique_for_overwrite<std::uint8_t[]>(bytes), bytes, p.copies};
          media::indexedToYuv420(p.picture, *p.scaler, f.yuv.get());
          return f;
        },
        send);
    pending = {};
  };
  auto startEncoder = [&] {
    started = true;
    const std::string frameSize = std::to_string(size.width) + "x" + std::to_string(size.height);
    // clang-format off
    std::vector<std::string> args = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostats",
        "-f", "rawvideo", "-pixel_format", "yuv420p", "-video_size", frameSize,
        "-framerate", videoFrameRate(job.fps),
        "-i", "pipe:0",
        "-map", "0:v", "-fflags", "+bitexact", "-map_metadata", "-1"};
    // clang-format on
    args.insert(args.end(), encoder.arguments.begin(), encoder.arguments.end());
    // Paths go as file: URLs, so that no part of a file name is read as a protocol.
    args.insert(args.end(), {"-y", "file:" + stretch.path});
    error = ffmpeg.start(encoder.program, args);
  };
  media::IndexedImage picture;
  host.onRefresh([&](const hw::RefreshView& view) {
    if (!error.empty()) return;
    if (abandoned.load(std::memory_order_relaxed)) {
      host.stop();
      return;
    }
    // The frames of the whole video that show this refresh, and those of them in the stretch.
    const std::int64_t first = job.fps > 0 ? framesBefore(view.start_ns, job.fps) : refreshes;
    const std::int64_t end = job.fps > 0 ? framesBefore(view.end_ns, job.fps) : refreshes + 1;
    ++refreshes;
    if (first >= stretch.endFrame) {
      host.stop();
      return;
    }
    const std::int64_t copies =
        std::min(end, stretch.endFrame) - std::max(first, stretch.firstFrame);
    if (first == end || (sized && copies <= 0)) return;
    media::refreshToIndexed(view, picture);
    if (!sized) {  // the video's first frame fixes the size when each mode keeps its own
      sized = true;
      size = frameSizeFor(job.frame, picture.width, picture.height);
      if (size.width % 2 || size.height % 2) {
        error = job.outPath + ": video needs an even width and height, not " +
                std::to_string(size.width) + "x" + std::to_string(size.height);
        host.stop();
        return;
      }
      if (copies <= 0) return;
    }
    if (!started) {
      startEncoder();
      if (!error.empty()) {
        host.stop();
        return;
      }
    }
    result.frames += copies;
    framesMade.fetch_add(copies, std::memory_order_relaxed);
    if (pending.copies > 0 && pending.picture.width == picture.width &&
        pending.picture.height == picture.height && pending.picture.palette == picture.palette &&
        pending.picture.pixels == picture.pixels) {
      pending.copies += copies;
      return;
    }
    convertPending();
    pending.picture = picture;
    pending.scaler = scalerFor(picture);
    pending.copies = copies;
  });
  const RunOutcome outcome = runForRender(job, host);
  const bool givenUp = outcome.interrupted || abandoned.load();
  if (error.empty() && !givenUp) convertPending();
  converter.finish(send);
  if (givenUp) {
    ffmpeg.kill();
    return {};
  }
  // An encoder that failed also stops taking frames: its exit status says more.
  const int status = ffmpeg.finish();
  if (started && status != 0 && (error.empty() || stoppedTaking))
    error = job.outPath + ": " + ffmpeg.failure("ffmpeg failed", status);
  return result;
}

}  // namespace intro::render
