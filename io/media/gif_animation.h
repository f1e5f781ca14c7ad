// An animated GIF of a run: refreshes in, frames out.
//
// - Colours are exact: each frame carries the colours it draws, each once, as its own table, or
//   takes the animation's global table of the colours frames draw again and again
//   (gif_colours.h).
// - Consecutive refreshes that look the same are one frame.
// - A frame draws only the rectangle that changed since the frame before it, and inside it the
//   pixels that did not change are transparent.
// - Frames are coded on worker threads and written in order.
// - Delays are whole centiseconds: every frame starts at the true start of its picture rounded to
//   the nearest centisecond, so no frame is more than half a centisecond off however long the
//   animation runs. Viewers show frames shorter than 2 cs for 10 cs, so a picture that would
//   stand for less is left out (the frame before it stays until the next one starts).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "hw/timing.h"
#include "media/frame_scaler.h"
#include "media/gif_colours.h"
#include "media/in_order_jobs.h"
#include "media/refresh_image.h"

namespace intro::media {

class GifAnimation {
 public:
  static constexpr int kMinDelay_cs = 2;

  // Every picture is scaled to width x height. Bytes go to out as frames are done.
  GifAnimation(std::FILE* out, int width, int height);

  // The next picture, shown from start_ns on (times never go back).
  void add(const IndexedImage& picture, hw::Nanos start_ns);
  // The animation ends at end_ns. Returns false when writing failed at any point.
  bool finish(hw::Nanos end_ns);

  int framesWritten() const { return framesWritten_; }

 private:
  struct Picture {
    std::shared_ptr<IndexedImage> image;  // shared with the worker that codes it
    PackedColours colours{};              // each index's colour packed, to compare looks
  };
  // A frame handed to a worker; its delay can still grow until the next one is committed.
  struct CommittedFrame {
    std::int64_t delay_cs = 0;
    // The colour of its top left pixel, to continue a delay longer than one frame can carry.
    std::array<std::uint8_t, 3> topLeft{};
  };
  using FrameBytes = std::vector<std::uint8_t>;

  static bool looksSame(const Picture& a, const IndexedImage& picture,
                        const PackedColours& colours);
  void commitPending(std::int64_t end_cs);
  void writeFrame(FrameBytes bytes);
  const NearestScaler& scalerFor(const IndexedImage& image);
  void write(const std::vector<std::uint8_t>& bytes);

  std::FILE* out_;
  long start_ = 0;  // where the file's header begins
  int width_, height_;
  std::unique_ptr<GifGlobalColours> global_;  // none when writing to a pipe
  bool ok_ = true;
  std::vector<std::unique_ptr<NearestScaler>> scalers_;

  bool hasPending_ = false;
  Picture pending_;
  std::int64_t pendingStart_cs_ = 0;

  bool hasReference_ = false;  // the last picture committed
  Picture reference_;

  // Frames are coded on the worker pool: as many threads as the processors the process may use.
  InOrderJobs<FrameBytes> coder_{std::max<std::size_t>(2, std::thread::hardware_concurrency())};
  std::deque<CommittedFrame> committed_;  // one for each frame not yet written, oldest first

  int framesWritten_ = 0;
};

}  // namespace intro::media
