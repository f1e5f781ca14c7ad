// The PNG files of a series of pictures, quick to code when one picture has much in common with
// the one before (as a show's refreshes have: most change only the text band's rows, or only
// colours). A picture is scaled and its rows are compressed in groups, each group on its own, and
// a group whose rows are those of the picture before keeps that picture's compressed bytes. So a
// file is byte for byte what coding its picture alone gives, whatever came before it.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "media/frame_scaler.h"
#include "media/refresh_image.h"

namespace intro::media {

// Rows of a scaled picture compressed on their own.
struct DeflatedRows;

class PngSeries {
 public:
  // The rows of one group: few enough that a change in a few rows leaves most groups alone, many
  // enough that each group still compresses well.
  static constexpr int kRowsPerGroup = 16;

  // A file in pieces, written as they stand (the groups' bytes are not copied into one buffer).
  struct Png {
    std::vector<std::uint8_t> head;  // the chunks before the image data, and its first bytes
    std::vector<std::shared_ptr<const DeflatedRows>> groups;
    std::vector<std::uint8_t> tail;  // the image data's last bytes, and the chunks after it
    std::string error;               // empty, or what went wrong

    std::vector<std::span<const std::uint8_t>> pieces() const;
    std::vector<std::uint8_t> bytes() const;  // the pieces joined
    std::size_t size() const;
  };
  using Job = std::function<Png()>;

  // compressionLevel: zlib's, 1 (quickest) to 9.
  explicit PngSeries(int compressionLevel);
  ~PngSeries();

  // The job that codes picture scaled to width x height. Called for each picture in the series'
  // order, on one thread; the jobs may then run on any threads, each once. A job waits for the
  // jobs handed out before it that code rows it shares, so they must run too (a worker pool that
  // starts jobs in the order given does).
  Job next(const IndexedImage& picture, int width, int height);

 private:
  using SharedRows = std::shared_future<std::shared_ptr<const DeflatedRows>>;

  int level_;
  std::shared_ptr<const IndexedImage> previous_;  // shared with its job
  std::shared_ptr<const NearestScaler> scaler_;
  std::vector<SharedRows> groups_;  // of the picture before
};

}  // namespace intro::media
