#include "media/gif_animation.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

#include "media/gif_encoder.h"

namespace intro::media {

namespace {

std::int64_t toCentis(hw::Nanos t_ns) {
  return (std::max<hw::Nanos>(t_ns, 0) + 5'000'000) / 10'000'000;
}

// Each index's colour packed as 0xRRGGBB, to tell whether two pixels look the same.
std::array<std::uint32_t, 256> packedColours(const IndexedImage& image) {
  std::array<std::uint32_t, 256> packed{};
  for (std::size_t i = 0; i < packed.size(); ++i) {
    const std::uint8_t* c = image.palette.data() + 3 * i;
    packed[i] = std::uint32_t{c[0]} << 16 | std::uint32_t{c[1]} << 8 | c[2];
  }
  return packed;
}

// 1 where the pixel's colour differs between a and b (pictures of one size), else 0.
void colourChanges(const IndexedImage& a, const std::array<std::uint32_t, 256>& aColours,
                   const IndexedImage& b, const std::array<std::uint32_t, 256>& bColours,
                   std::vector<std::uint8_t>& changed) {
  changed.resize(a.pixels.size());
  for (std::size_t i = 0; i < changed.size(); ++i)
    changed[i] = aColours[a.pixels[i]] != bColours[b.pixels[i]];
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

// The pixels whose colour did not change become one index that no changed pixel uses, made
// transparent: the frame before shows through, and the long runs of it code small. Done on the
// picture before it is scaled (a changed pixel that the scaling drops only keeps its index from
// being chosen). Returns that index, or nothing when there is no reference or every index is in
// use.
std::optional<std::uint8_t> leaveUnchanged(const std::vector<std::uint8_t>& changed,
                                           std::vector<std::uint8_t>& pixels) {
  if (changed.empty()) return std::nullopt;
  // Eight pixels at a time: most are unchanged, in long runs. (changed holds 0 or 1.)
  const std::size_t n = pixels.size(), whole = n / 8 * 8;
  std::uint8_t* p = pixels.data();
  const std::uint8_t* c = changed.data();
  std::array<std::uint8_t, 256> used{};
  for (std::size_t i = 0; i < n; ++i) {
    if (i % 8 == 0 && i < whole) {
      std::uint64_t any;
      std::memcpy(&any, c + i, 8);
      if (any == 0) {
        i += 7;
        continue;
      }
    }
    used[p[i]] |= c[i];
  }
  const auto free = std::find(used.begin(), used.end(), 0);
  if (free == used.end()) return std::nullopt;
  const auto transparent = static_cast<std::uint8_t>(free - used.begin());
  const std::uint64_t transparents = 0x0101010101010101u * transparent;
  for (std::size_t i = 0; i < whole; i += 8) {
    std::uint64_t keep, values;
    std::memcpy(&keep, c + i, 8);
    std::memcpy(&values, p + i, 8);
    keep *= 0xFF;  // each byte 0x00 or 0xFF
    values = (values & keep) | (transparents & ~keep);
    std::memcpy(p + i, &values, 8);
  }
  for (std::size_t i = whole; i < n; ++i) p[i] = c[i] ? p[i] : transparent;
  return transparent;
}

}  // namespace

GifAnimation::GifAnimation(std::FILE* out, int width, int height)
    : out_(out), width_(width), height_(height) {
  std::vector<std::uint8_t> header;
  gif::appendHeader(header, width, height);
  write(header);
}

void GifAnimation::add(const IndexedImage& picture, hw::Nanos start_ns) {
  const std::int64_t start_cs = toCentis(start_ns);
  const bool sameSize = hasPending_ && pending_.image.width == picture.width &&
                        pending_.image.height == picture.height;
  // Looks the same (most often: the very same indexes and colours): the pending frame lasts longer.
  if (sameSize && pending_.image.palette == picture.palette &&
      pending_.image.pixels == picture.pixels)
    return;
  const std::array<std::uint32_t, 256> colours = packedColours(picture);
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
  pending_.image = picture;
  pending_.colours = colours;
  hasPending_ = true;
}

// Whether every pixel of picture (of a's size) shows the colour it has in a.
bool GifAnimation::looksSame(const Picture& a, const IndexedImage& picture,
                             const std::array<std::uint32_t, 256>& colours) {
  for (std::size_t i = 0; i < picture.pixels.size(); ++i)
    if (a.colours[a.image.pixels[i]] != colours[picture.pixels[i]]) return false;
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
  const IndexedImage& image = pending_.image;
  const NearestScaler& scaler = scalerFor(image);
  PixelRect rect{0, 0, width_, height_};
  std::vector<std::uint8_t> changed;  // at the picture's size: 1 where the colour changed
  if (hasReference_ && reference_.image.width == image.width &&
      reference_.image.height == image.height) {
    colourChanges(reference_.image, reference_.colours, image, pending_.colours, changed);
    const PixelRect changedSource = changedRect(changed, image.width, image.height);
    rect = changedSource.empty() ? PixelRect{} : scaler.dstRectShowing(changedSource);
  }
  if (rect.empty()) {  // nothing that shows at this size changed: the frame before stays longer
    committed_.back().delay_cs += delay_cs;
    return;
  }
  CommittedFrame frame{delay_cs, image.pixels.empty() ? std::uint8_t{0} : image.pixels[0],
                       image.palette};
  // The worker scales and codes; the scalers live as long as the animation and are only read.
  coder_.run(
      [rect, &scaler, pixels = image.pixels, palette = image.palette,
       changed = std::move(changed)]() mutable {
        const auto transparent = leaveUnchanged(changed, pixels);
        std::vector<std::uint8_t> scaled(static_cast<std::size_t>(rect.width) * rect.height);
        scaler.scale(pixels.data(), rect, scaled.data());
        FrameBytes bytes;
        gif::appendFrame(bytes, rect, scaled.data(), palette, 0, transparent);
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
    gif::appendFrame(bytes, PixelRect{0, 0, 1, 1}, &frame.topLeft, frame.palette, 0);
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
  if (std::fflush(out_) != 0) ok_ = false;
  return ok_;
}

void GifAnimation::write(const std::vector<std::uint8_t>& bytes) {
  if (!ok_) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) ok_ = false;
}

}  // namespace intro::media
