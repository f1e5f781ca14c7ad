#include "media/png_series.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "media/crc32.h"
#include "media/png_writer.h"

namespace intro::media {

struct DeflatedRows {
  std::vector<std::uint8_t> bytes;  // deflate blocks ending on a byte; the last group's is final
  std::uint32_t adler = 1;          // Adler-32 of the raw rows, each with its filter byte
  std::size_t rawSize = 0;
  std::uint32_t crc = 0;  // CRC-32 of bytes: the file's CRC is joined from its groups' own
  bool ok = false;
};

namespace {

// The zlib stream of one worker thread, made once and reset for each group. Raw deflate (no
// zlib header or checksum of its own): the groups are joined into one zlib stream by the file.
class RowDeflater {
 public:
  explicit RowDeflater(int level) : level_(level) {
    // A 16 KB window holds a whole group, so a larger one would find nothing more.
    ready_ = deflateInit2(&z_, level, Z_DEFLATED, -14, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~RowDeflater() {
    if (ready_) deflateEnd(&z_);
  }
  RowDeflater(const RowDeflater&) = delete;
  RowDeflater& operator=(const RowDeflater&) = delete;

  int level() const { return level_; }

  // raw: rows with their filter bytes. A group that is not the picture's last ends with a sync
  // flush (an empty stored block, so that the next group starts on a byte); the last one ends
  // the stream.
  DeflatedRows deflate(const std::vector<std::uint8_t>& raw, bool last) {
    DeflatedRows rows;
    rows.rawSize = raw.size();
    rows.adler = static_cast<std::uint32_t>(adler32_z(1, raw.data(), raw.size()));
    if (!ready_ || deflateReset(&z_) != Z_OK) return rows;
    rows.bytes.resize(deflateBound(&z_, static_cast<uLong>(raw.size())) + 16);
    z_.next_in = const_cast<Bytef*>(raw.data());
    z_.avail_in = static_cast<uInt>(raw.size());
    std::size_t done = 0;
    while (true) {
      z_.next_out = rows.bytes.data() + done;
      z_.avail_out = static_cast<uInt>(rows.bytes.size() - done);
      const int result = ::deflate(&z_, last ? Z_FINISH : Z_SYNC_FLUSH);
      done = rows.bytes.size() - z_.avail_out;
      if (last ? result == Z_STREAM_END : result == Z_OK && z_.avail_out > 0) break;
      if (result != Z_OK && result != Z_BUF_ERROR) return rows;
      rows.bytes.resize(rows.bytes.size() * 2);  // more room, the same flush again
    }
    rows.bytes.resize(done);
    rows.crc = crc32Update(0, rows.bytes);
    rows.ok = true;
    return rows;
  }

 private:
  z_stream z_{};
  int level_;
  bool ready_ = false;
};

RowDeflater& deflaterFor(int level) {
  thread_local std::unique_ptr<RowDeflater> deflater;
  if (!deflater || deflater->level() != level) deflater = std::make_unique<RowDeflater>(level);
  return *deflater;
}

struct Work {
  std::shared_ptr<const IndexedImage> picture;
  std::shared_ptr<const NearestScaler> scaler;
  int level = 1;
  int width = 0, height = 0;
  // The groups this picture codes itself, each with the promise that hands its bytes on.
  std::vector<std::pair<int, std::promise<std::shared_ptr<const DeflatedRows>>>> own;
  std::vector<std::shared_future<std::shared_ptr<const DeflatedRows>>> groups;  // all, in order
};

PngSeries::Png run(Work& work) {
  const int groupCount = static_cast<int>(work.groups.size());
  std::vector<std::uint8_t> scaled, raw;
  const std::size_t stride = static_cast<std::size_t>(work.width) + 1;
  for (auto& [group, promise] : work.own) {
    const int y0 = group * PngSeries::kRowsPerGroup;
    const int rows = std::min(PngSeries::kRowsPerGroup, work.height - y0);
    scaled.resize(static_cast<std::size_t>(work.width) * static_cast<std::size_t>(rows));
    work.scaler->scale(work.picture->pixels.data(), {0, y0, work.width, rows}, scaled.data());
    raw.resize(stride * static_cast<std::size_t>(rows));
    for (int y = 0; y < rows; ++y) {
      const auto row = static_cast<std::size_t>(y);
      raw[row * stride] = 0;  // filter: none (the quickest, and as small as any on these pictures)
      std::memcpy(&raw[row * stride + 1], &scaled[row * static_cast<std::size_t>(work.width)],
                  static_cast<std::size_t>(work.width));
    }
    promise.set_value(std::make_shared<const DeflatedRows>(
        deflaterFor(work.level).deflate(raw, group == groupCount - 1)));
  }
  // The image data is one IDAT chunk: the zlib stream's header (deflate, 32 KB window at most,
  // no dictionary), the groups, and the Adler-32 of all the rows joined from the groups' own. Its
  // chunk is framed here rather than by libpng, which would reckon the CRC over every byte again
  // (most of them reused); the chunks around it are libpng's.
  static constexpr std::uint8_t kZlibHeader[2] = {0x78, 0x01};
  static constexpr std::uint8_t kIdat[4] = {'I', 'D', 'A', 'T'};
  static constexpr std::uint8_t kIend[12] = {0,   0,   0,    0,    'I',  'E',
                                             'N', 'D', 0xae, 0x42, 0x60, 0x82};
  PngSeries::Png png;
  png.error = encodePngHeader(work.width, work.height, work.picture->palette, png.head);
  std::size_t length = sizeof kZlibHeader + 4;
  uLong adler = 1;
  uLong crc = crc32_z(crc32_z(0, kIdat, 4), kZlibHeader, sizeof kZlibHeader);
  for (auto& future : work.groups) {
    png.groups.push_back(future.get());
    const DeflatedRows& rows = *png.groups.back();
    if (!rows.ok && png.error.empty()) png.error = "zlib failed";
    adler = adler32_combine(adler, rows.adler, static_cast<z_off_t>(rows.rawSize));
    crc = crc32_combine(crc, rows.crc, static_cast<z_off_t>(rows.bytes.size()));
    length += rows.bytes.size();
  }
  if (length > 0x7fffffff && png.error.empty())
    png.error = "the image data is too long for one chunk";
  auto appendBigEndian = [](std::vector<std::uint8_t>& out, uLong v) {
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<std::uint8_t>(v >> shift));
  };
  appendBigEndian(png.head, length);
  png.head.insert(png.head.end(), std::begin(kIdat), std::end(kIdat));
  png.head.insert(png.head.end(), std::begin(kZlibHeader), std::end(kZlibHeader));
  appendBigEndian(png.tail, adler);
  crc = crc32_z(crc, png.tail.data(), 4);
  appendBigEndian(png.tail, crc);
  png.tail.insert(png.tail.end(), std::begin(kIend), std::end(kIend));
  return png;
}

}  // namespace

std::vector<std::span<const std::uint8_t>> PngSeries::Png::pieces() const {
  std::vector<std::span<const std::uint8_t>> all{head};
  for (const auto& rows : groups) all.emplace_back(rows->bytes);
  all.emplace_back(tail);
  return all;
}

std::vector<std::uint8_t> PngSeries::Png::bytes() const {
  std::vector<std::uint8_t> joined;
  joined.reserve(size());
  for (const auto piece : pieces()) joined.insert(joined.end(), piece.begin(), piece.end());
  return joined;
}

std::size_t PngSeries::Png::size() const {
  std::size_t n = head.size() + tail.size();
  for (const auto& rows : groups) n += rows->bytes.size();
  return n;
}

PngSeries::PngSeries(int compressionLevel) : level_(std::clamp(compressionLevel, 1, 9)) {}
PngSeries::~PngSeries() = default;

PngSeries::Job PngSeries::next(const IndexedImage& picture, int width, int height) {
  auto work = std::make_shared<Work>();
  work->level = level_;
  work->width = width;
  work->height = height;
  const int groupCount = (height + kRowsPerGroup - 1) / kRowsPerGroup;
  // Which groups show a row that is not the same as in the picture before.
  std::vector<bool> changed(static_cast<std::size_t>(groupCount), true);
  if (scaler_ && scaler_->srcWidth() == picture.width && scaler_->srcHeight() == picture.height &&
      scaler_->dstWidth() == width && scaler_->dstHeight() == height && previous_ &&
      previous_->pixels.size() == picture.pixels.size()) {
    std::fill(changed.begin(), changed.end(), false);
    const auto rowBytes = static_cast<std::size_t>(picture.width);
    for (int y = 0; y < picture.height; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * rowBytes;
      if (std::memcmp(&picture.pixels[at], &previous_->pixels[at], rowBytes) == 0) continue;
      const PixelRect shown = scaler_->dstRectShowing({0, y, picture.width, 1});
      for (int row = shown.y; row < shown.y + shown.height; ++row)
        changed[static_cast<std::size_t>(row / kRowsPerGroup)] = true;
    }
  } else {
    scaler_ = std::make_shared<const NearestScaler>(picture.width, picture.height, width, height);
    groups_.assign(static_cast<std::size_t>(groupCount), {});
  }
  work->scaler = scaler_;
  for (int group = 0; group < groupCount; ++group) {
    const auto g = static_cast<std::size_t>(group);
    if (changed[g]) {
      work->own.emplace_back(group, std::promise<std::shared_ptr<const DeflatedRows>>());
      groups_[g] = work->own.back().second.get_future().share();
    }
  }
  work->groups = groups_;
  previous_ = std::make_shared<const IndexedImage>(picture);
  work->picture = previous_;
  return [work] { return run(*work); };
}

}  // namespace intro::media
