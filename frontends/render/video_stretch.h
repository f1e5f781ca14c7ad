// One stretch of a video's frames, encoded by an ffmpeg of its own while the other stretches are
// encoded by theirs: one encoder keeps only a few cores busy (its frames wait on the frames before
// them), several side by side use the whole machine. Each stretch runs the show from its start
// (runs are deterministic, so every run is the same show; the show alone is quick) and converts
// and sends only its own frames. The stretches are joined without re-encoding at the end.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "render/render_job.h"

namespace intro::render {

// The frames [firstFrame, endFrame) of the run, by their number in the whole video.
struct VideoStretch {
  std::int64_t firstFrame = 0;
  std::int64_t endFrame = std::numeric_limits<std::int64_t>::max();
  std::string path;  // what the encoder writes
};

// The encoder's arguments after its input (codec, threads, container) but before its output, and
// how many frames the stretch converts at once (its share of the processors: each converted frame
// is held until its turn, and frames can be large).
struct StretchEncoder {
  std::string program;
  std::vector<std::string> arguments;
  int converters = 2;
};

struct StretchOutcome {
  std::string error;        // empty when the stretch was written (or had no frames)
  std::int64_t frames = 0;  // frames written: none means no file
};

// Runs the show and encodes the stretch's frames into stretch.path. Gives up (with no error of
// its own) once abandoned is set; adds each frame it sends to framesMade.
StretchOutcome encodeStretch(const RenderJob& job, const VideoStretch& stretch,
                             const StretchEncoder& encoder, const std::atomic<bool>& abandoned,
                             std::atomic<std::int64_t>& framesMade);

// How many stretches a video of frames is cut into, all encoded at once: one for every 250
// frames, four at most. Not the processors: each stretch begins with a key frame, so where the
// cuts fall shapes the file.
int videoStretchCount(std::int64_t frames);

// Each stretch's encoder runs this many threads, whatever the machine: x264's output depends on
// its thread count, and so the video's bytes would depend on the processors. Four encoders of
// four threads keep fifteen processors busy.
inline constexpr int kStretchEncoderThreads = 4;

// The frame rate ffmpeg is given: --fps, or the display's own 25,175,000 / 359,200 Hz.
std::string videoFrameRate(int fps);
// How long frames of the video last, in microseconds (to the nearest).
std::int64_t videoDuration_us(std::int64_t frames, int fps);
// About how many frames a run that ends at end_ns makes.
std::int64_t videoFramesUntil(hw::Nanos end_ns, int fps);

}  // namespace intro::render
