#include "media/gif_animation.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

#include "media/gif_colours.h"
#include "media/gif_encoder.h"

namespace intro::media {

namespace {

std::int64_t toCentis(hw::Nanos t_ns) {
  return (std::max<hw::Nanos>(t_ns, 0) + 5'000'000) / 10'000'000;
}

// 1 where the pixel's colour differs between a and b (pictures of one size), else 0; and which of
// b's indexes the changed pixels use.
void colourChanges(const IndexedImage& a, const PackedColours& aColours, const IndexedImage& b,
                   const PackedColours& bColours, std::vector<std::uint8_t>& changed,
                   DrawnIndexes& drawn) {
  const std::size_t n = a.pixels.size();
  changed.resize(n);
  // Most pixels keep their index: whether its colour changed is one look-up.
  std::array<std::uint8_t, 256> indexChanged;
  for (std::size_t k = 0; k < indexChanged.size(); ++k)
    indexChanged[k] = aColours[k] != bColours[k];
  const std::uint8_t* x = a.pixels.data();
  const std::uint8_t* y = b.pixels.data();
  std::uint8_t* out = changed.data();
  drawn.fill(false);
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = x[i] == y[i] ? indexChanged[x[i]] : aColours[x[i]] != bColours[y[i]];
    if (out[i]) drawn[y[i]] = true;
  }
}

// The smallest rectangle that holds every 1 of changed (empty when there is none).
PixelRect changedRect(const std::vector<std::uint8_t>& changed, int width, int height) {
  const auto row = [&](int y) { return changed.begin() + static_cast<std::ptrdiff_t>(y) * width; };
  const auto anyIn = [&](int y) { return std::find(row(y), row(y + 1), 1) != row(y + 1); };
  int y0 = 0;
  while (y0 < height && !anyIn(y0)) ++y0;
  if (y0 == height) return {};
  int y1 = height - 1;
  while (y1 > y0 && !anyIn(y1)) --y1;
  int x0 = width, x1 = -1;
  for (int y = y0; y <= y1; ++y) {
    const auto first = std::find(row(y), row(y) + x0, 1);
    x0 = static_cast<int>(first - row(y));
    const auto last = std::find(std::make_reverse_iterator(row(y + 1)),
                                std::make_reverse_iterator(row(y) + x1 + 1), 1);
    if (last.base() != row(y) + x1 + 1) x1 = static_cast<int>(last.base() - row(y)) - 1;
  }
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace

GifAnimation::GifAnimation(std::FILE* out, int width, int height)
    : out_(out), width_(width), height_(height) {
  // The global table is written in full at the end, over its place in the header: only into a
  // file, not a pipe.
  start_ = std::ftell(out);
  if (start_ >= 0 && std::fseek(out, start_, SEEK_SET) == 0)
    global_ = std::make_unique<GifGlobalColours>();
  std::vector<std::uint8_t> header;
  const gif::ColourTable placeholder{{}, 256};
  gif::appendHeader(header, width, height, global_ ? &placeholder : nullptr);
  write(header);
}

void GifAnimation::add(const IndexedImage& picture, hw::Nanos start_ns) {
  const std::int64_t start_cs = toCentis(start_ns);
  const bool sameSize = hasPending_ && pending_.image->width == picture.width &&
                        pending_.image->height == picture.height;
  // Looks the same (most often: the very same indexes and colours): the pending frame lasts longer.
  if (sameSize && pending_.image->palette == picture.palette &&
      pending_.image->pixels == picture.pixels)
    return;
  const PackedColours colours = packedColours(picture);
  if (sameSize && looksSame(pending_, picture, colours)) return;
  if (hasPending_ && start_cs - pendingStart_cs_ >= kMinDelay_cs) {
    commitPending(start_cs);
    hasPending_ = false;
  }
  if (hasPending_ && !committed_.empty()) {
    // The pending picture would stand for less than the shortest delay: it is left out, and the
    // frame before it stays until this one starts.
    committed_.back().delay_cs += start_cs - pendingStart_cs_;
    pendingStart_cs_ = start_cs;
  }
  // (The very first picture gives way to its successor, which then starts at 0.)
  if (!hasPending_) pendingStart_cs_ = start_cs;
  // The picture's own copy, shared with the worker that codes it.
  pending_.image = std::make_shared<IndexedImage>(picture);
  pending_.colours = colours;
  hasPending_ = true;
}

// Whether every pixel of picture (of a's size) shows the colour it has in a.
bool GifAnimation::looksSame(const Picture& a, const IndexedImage& picture,
                             const PackedColours& colours) {
  const std::size_t n = picture.pixels.size();
  const std::uint8_t* x = a.image->pixels.data();
  const std::uint8_t* y = picture.pixels.data();
  for (std::size_t i = 0; i < n; ++i)
    if (a.colours[x[i]] != colours[y[i]]) return false;
  return true;
}

const NearestScaler& GifAnimation::scalerFor(const IndexedImage& image) {
  for (const auto& s : scalers_)
    if (s->srcWidth() == image.width && s->srcHeight() == image.height) return *s;
  scalers_.push_back(std::make_unique<NearestScaler>(image.width, image.height, width_, height_));
  return *scalers_.back();
}

void GifAnimation::commitPending(std::int64_t end_cs) {
  const std::int64_t delay_cs = std::max<std::int64_t>(end_cs - pendingStart_cs_, 0);
  const IndexedImage& image = *pending_.image;
  const NearestScaler& scaler = scalerFor(image);
  PixelRect rect{0, 0, width_, height_};
  std::vector<std::uint8_t> changed;  // at the picture's size: 1 where the colour changed
  DrawnIndexes drawn{};               // the indexes of the pixels drawn
  if (hasReference_ && reference_.image->width == image.width &&
      reference_.image->height == image.height) {
    colourChanges(*reference_.image, reference_.colours, image, pending_.colours, changed, drawn);
    const PixelRect changedSource = changedRect(changed, image.width, image.height);
    rect = changedSource.empty() ? PixelRect{} : scaler.dstRectShowing(changedSource);
  }
  if (rect.empty()) {  // nothing that shows at this size changed: the frame before stays longer
    committed_.back().delay_cs += delay_cs;
    return;
  }
  CommittedFrame frame{delay_cs, {}};
  if (!image.pixels.empty())
    std::copy_n(image.palette.begin() + 3 * image.pixels[0], 3, frame.topLeft.begin());
  // The colours are chosen here, in the frames' order (the global table grows with them); the
  // worker makes the indexes, scales and codes. The scalers live as long as the animation and are
  // only read.
  if (changed.empty())  // no frame before: every pixel is drawn
    for (const std::uint8_t p : image.pixels) drawn[p] = true;
  FramePalette palette = framePalette(drawn, pending_.colours, !changed.empty(), global_.get());
  coder_.run(
      [rect, &scaler, shared = pending_.image, changed = std::move(changed),
       palette = std::move(palette)] {
        const IndexedImage& picture = *shared;
        // Each worker's buffers, kept from frame to frame.
        thread_local std::vector<std::uint8_t> preferred, other, scaledPreferred, scaledOther;
        frameIndexes(picture, changed, palette, scaler.srcRectShown(rect), preferred, other);
        const std::size_t n = static_cast<std::size_t>(rect.width) * rect.height;
        scaledPreferred.resize(n);
        scaler.scale(preferred.data(), rect, scaledPreferred.data());
        if (palette.transparent) {
          scaledOther.resize(n);
          scaler.scale(other.data(), rect, scaledOther.data());
        }
        FrameBytes bytes;
        gif::appendFrame(bytes, rect,
                         {scaledPreferred.data(),
                          palette.transparent ? scaledOther.data() : nullptr, palette.entries},
                         palette.local ? &*palette.local : nullptr, 0, palette.transparent);
        return bytes;
      },
      [this](FrameBytes bytes) { writeFrame(std::move(bytes)); });
  committed_.push_back(frame);
  std::swap(reference_, pending_);
  hasReference_ = true;
}

// Writes the oldest committed frame, whose delay is final.
void GifAnimation::writeFrame(FrameBytes bytes) {
  const CommittedFrame frame = committed_.front();
  committed_.pop_front();
  std::int64_t delay_cs = frame.delay_cs;
  // A delay longer than one frame can carry goes on in frames that redraw one unchanged pixel.
  while (delay_cs > gif::kMaxDelay_cs) {
    const int chunk = delay_cs - gif::kMaxDelay_cs >= kMinDelay_cs
                          ? gif::kMaxDelay_cs
                          : gif::kMaxDelay_cs - kMinDelay_cs;
    gif::setDelay(bytes, 0, chunk);
    write(bytes);
    ++framesWritten_;
    delay_cs -= chunk;
    bytes.clear();
    gif::ColourTable table;
    std::copy(frame.topLeft.begin(), frame.topLeft.end(), table.rgb.begin());
    table.count = 1;
    const std::uint8_t index = 0;
    gif::appendFrame(bytes, PixelRect{0, 0, 1, 1}, {&index, nullptr, 1}, &table, 0);
  }
  gif::setDelay(bytes, 0, static_cast<int>(delay_cs));
  write(bytes);
  ++framesWritten_;
}

bool GifAnimation::finish(hw::Nanos end_ns) {
  if (hasPending_) {
    const std::int64_t end_cs = toCentis(end_ns);
    if (end_cs - pendingStart_cs_ < kMinDelay_cs && !committed_.empty())
      committed_.back().delay_cs +=
          std::max<std::int64_t>(end_cs - pendingStart_cs_, 0);  // too short to show
    else
      commitPending(end_cs);
    hasPending_ = false;
  }
  coder_.finish([this](FrameBytes bytes) { writeFrame(std::move(bytes)); });
  std::vector<std::uint8_t> trailer;
  gif::appendTrailer(trailer);
  write(trailer);
  if (global_ && ok_) {
    const long end = std::ftell(out_);
    const auto& rgb = global_->table().rgb;
    ok_ = end >= 0 &&
          std::fseek(out_, start_ + static_cast<long>(gif::kGlobalTableOffset), SEEK_SET) == 0 &&
          std::fwrite(rgb.data(), 1, rgb.size(), out_) == rgb.size() &&
          std::fseek(out_, end, SEEK_SET) == 0;
  }
  if (std::fflush(out_) != 0) ok_ = false;
  return ok_;
}

void GifAnimation::write(const std::vector<std::uint8_t>& bytes) {
  if (!ok_) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) ok_ = false;
}

}  // namespace intro::media
