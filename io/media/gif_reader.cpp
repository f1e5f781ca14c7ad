#include "media/gif_reader.h"

#include <array>
#include <cstring>
#include <vector>

namespace intro::media {

namespace {

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
  bool has(std::size_t n) const { return pos_ + n <= b_.size(); }
  std::uint8_t byte() {
    if (has(1)) return b_[pos_++];
    bad_ = true;
    return 0;
  }
  int word() {
    const int lo = byte();
    return lo | byte() << 8;
  }
  std::span<const std::uint8_t> take(std::size_t n) {
    if (!has(n)) {
      bad_ = true;
      pos_ = b_.size();
      return {};
    }
    auto s = b_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  // The data of a chain of sub-blocks, up to its zero terminator.
  std::vector<std::uint8_t> subBlocks() {
    std::vector<std::uint8_t> data;
    while (true) {
      const std::uint8_t n = byte();
      if (bad_ || n == 0) return data;
      auto s = take(n);
      data.insert(data.end(), s.begin(), s.end());
    }
  }
  bool bad() const { return bad_; }

 private:
  std::span<const std::uint8_t> b_;
  std::size_t pos_ = 0;
  bool bad_ = false;
};

std::string lzwDecode(const std::vector<std::uint8_t>& data, int minCodeSize, std::size_t expected,
                      std::vector<std::uint8_t>& out) {
  if (minCodeSize < 2 || minCodeSize > 8)
    return "LZW minimum code size " + std::to_string(minCodeSize);
  const int clear = 1 << minCodeSize, end = clear + 1;
  std::vector<std::uint16_t> prefix(4096);
  std::vector<std::uint8_t> suffix(4096), stack;
  int width = minCodeSize + 1, next = end + 1, prev = -1;
  std::size_t bitPos = 0;
  out.clear();
  while (true) {
    if (bitPos + static_cast<std::size_t>(width) > data.size() * 8)
      return "LZW data ends without the end code";
    int code = 0;
    for (int i = 0; i < width; ++i, ++bitPos)
      code |= ((data[bitPos >> 3] >> (bitPos & 7)) & 1) << i;
    if (code == clear) {
      width = minCodeSize + 1;
      next = end + 1;
      prev = -1;
      continue;
    }
    if (code == end) break;
    if (prev < 0 && code >= clear) return "LZW: first code after a clear is not a colour";
    if (code > next || (code == next && prev < 0))
      return "LZW code " + std::to_string(code) + " not in the table";
    // Expand the code (the code that is not in the table yet is prev's string + its first byte).
    int c = code == next ? prev : code;
    stack.clear();
    while (c >= clear) {
      stack.push_back(suffix[c]);
      c = prefix[c];
    }
    stack.push_back(static_cast<std::uint8_t>(c));
    const std::uint8_t head = static_cast<std::uint8_t>(c);
    out.insert(out.end(), stack.rbegin(), stack.rend());
    if (code == next) out.push_back(head);
    if (prev >= 0 && next < 4096) {
      prefix[next] = static_cast<std::uint16_t>(prev);
      suffix[next] = head;
      ++next;
      if (next == (1 << width) && width < 12) ++width;
    }
    prev = code;
    if (out.size() > expected) return "more pixels than the frame holds";
  }
  if (out.size() != expected)
    return "frame has " + std::to_string(out.size()) + " pixels, expected " +
           std::to_string(expected);
  return {};
}

}  // namespace

std::string readGif(std::span<const std::uint8_t> file, GifInfo& info,
                    const std::function<void(const GifFrameView&)>& onFrame) {
  Reader r(file);
  info = {};
  auto sig = r.take(6);
  if (r.bad() ||
      (std::memcmp(sig.data(), "GIF89a", 6) != 0 && std::memcmp(sig.data(), "GIF87a", 6) != 0))
    return "not a GIF file";
  info.width = r.word();
  info.height = r.word();
  const std::uint8_t flags = r.byte();
  r.byte();  // background
  r.byte();  // aspect
  std::vector<std::uint8_t> globalTable;
  if (flags & 0x80) {
    auto t = r.take(3u << ((flags & 7) + 1));
    globalTable.assign(t.begin(), t.end());
  }
  if (r.bad() || info.width <= 0 || info.height <= 0) return "bad logical screen";
  if (info.width > kMaxGifSide || info.height > kMaxGifSide)
    return "logical screen larger than " + std::to_string(kMaxGifSide) + " on a side";
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(info.width) * info.height * 3, 0);
  std::vector<std::uint8_t> indexes;
  int delay = 0, disposal = 0, transparent = -1;
  while (true) {
    const std::uint8_t block = r.byte();
    if (r.bad()) return "file ends without the trailer";
    if (block == 0x3B) break;
    if (block == 0x21) {
      const std::uint8_t label = r.byte();
      auto data = r.subBlocks();
      if (label == 0xF9) {
        if (data.size() != 4) return "bad graphic control extension";
        disposal = (data[0] >> 2) & 7;
        delay = data[1] | data[2] << 8;
        transparent = data[0] & 1 ? data[3] : -1;
      } else if (label == 0xFF && data.size() >= 14 &&
                 std::memcmp(data.data(), "NETSCAPE2.0", 11) == 0) {
        info.loops = data[12] == 0 && data[13] == 0;
      }
      continue;
    }
    if (block != 0x2C) return "unknown block " + std::to_string(block);
    PixelRect rect;
    rect.x = r.word();
    rect.y = r.word();
    rect.width = r.word();
    rect.height = r.word();
    const std::uint8_t imageFlags = r.byte();
    std::vector<std::uint8_t> table = globalTable;
    if (imageFlags & 0x80) {
      auto t = r.take(3u << ((imageFlags & 7) + 1));
      table.assign(t.begin(), t.end());
    }
    if (imageFlags & 0x40) return "interlaced frames are not expected";
    if (table.empty()) return "frame without a colour table";
    if (rect.x + rect.width > info.width || rect.y + rect.height > info.height)
      return "frame outside the logical screen";
    const int minCodeSize = r.byte();
    const auto data = r.subBlocks();
    if (r.bad()) return "frame data cut short";
    const std::size_t expected = static_cast<std::size_t>(rect.width) * rect.height;
    if (auto e = lzwDecode(data, minCodeSize, expected, indexes); !e.empty())
      return "frame " + std::to_string(info.frames) + ": " + e;
    for (int y = 0; y < rect.height; ++y)
      for (int x = 0; x < rect.width; ++x) {
        const std::size_t idx = indexes[static_cast<std::size_t>(y) * rect.width + x];
        if (static_cast<int>(idx) == transparent) continue;  // the canvas shows through
        if (3 * idx + 2 >= table.size()) return "index outside the colour table";
        std::memcpy(&canvas[3 * ((static_cast<std::size_t>(rect.y) + y) * info.width + rect.x + x)],
                    &table[3 * idx], 3);
      }
    if (onFrame) onFrame({info.frames, delay, rect, canvas});
    if (disposal == 2)
      for (int y = 0; y < rect.height; ++y)
        std::memset(&canvas[3 * ((static_cast<std::size_t>(rect.y) + y) * info.width + rect.x)], 0,
                    3 * static_cast<std::size_t>(rect.width));
    ++info.frames;
    info.totalDelay_cs += delay;
    delay = 0;
    disposal = 0;
    transparent = -1;
  }
  return {};
}

}  // namespace intro::media
