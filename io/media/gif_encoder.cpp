#include "media/gif_encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

namespace intro::media::gif {

namespace {

void appendWord(std::vector<std::uint8_t>& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Variable-width LZW as GIF uses it for 8-bit indexes: clear code 256, end code 257, codes of 9
// to 12 bits, least significant bit first, packed into sub-blocks of at most 255 bytes.
class LzwEncoder {
 public:
  explicit LzwEncoder(std::vector<std::uint8_t>& out) : out_(out) {}

  void encode(const std::uint8_t* data, std::size_t n) {
    out_.push_back(kMinCodeSize);
    reset();
    emit(kClearCode);
    if (n == 0) {
      emit(kEndCode);
      finishBlocks();
      return;
    }
    int prefix = data[0];
    // While the string matched so far is one index repeated (runLength times), it grows along
    // that index's run codes without the hash table: the transparent index of unchanged pixels
    // comes in long runs.
    std::uint8_t runIndex = data[0];
    std::size_t runLength = 1;
    for (std::size_t i = 1; i < n; ++i) {
      const std::uint8_t c = data[i];
      if (runLength > 0 && c == runIndex) {
        const std::vector<std::uint16_t>& run = runCodes_[c];
        if (runLength <= run.size()) {  // a longer run of c is in the table: take all it can
          const std::size_t end = std::min(n, i + (run.size() + 1 - runLength));
          const std::size_t j = runEnd(data, i + 1, end, c);
          runLength += j - i;
          prefix = run[runLength - 2];
          i = j - 1;
          continue;
        }
        // The run one longer is new (no other string can be it, so the table need not be asked).
        emit(prefix);
        addEntry(slotFor(static_cast<std::uint32_t>(prefix) << 8 | c), prefix, c);
        prefix = c;
        runLength = 1;
        continue;
      }
      const std::uint32_t last = lastChild_[prefix];
      if (last >> 12 == c + 1u) {
        prefix = static_cast<int>(last & 0xFFF);
        runLength = 0;
        continue;
      }
      const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | c;
      const std::uint32_t slot = slotFor(key);
      if (entries_[slot] != kFree) {
        lastChild_[prefix] = (c + 1u) << 12 | (entries_[slot] & 0xFFF);
        prefix = static_cast<int>(entries_[slot] & 0xFFF);
        runLength = 0;
      } else {
        emit(prefix);
        addEntry(slot, prefix, c);
        prefix = c;
        runIndex = c;
        runLength = 1;
      }
    }
    emit(prefix);
    emit(kEndCode);
    finishBlocks();
  }

 private:
  static constexpr int kMinCodeSize = 8;
  static constexpr int kClearCode = 256;
  static constexpr int kEndCode = 257;
  static constexpr int kFirstFreeCode = 258;
  static constexpr int kMaxCodes = 4096;
  // The table: open addressing, at most half full. A slot holds the key (the prefix's code and
  // the index that follows, 20 bits) above the string's code (12 bits), so one load finds both.
  // No key reaches 0xFFFFF (the last code, 4095, clears the table before it can be a prefix),
  // which leaves all bits set free to mean an empty slot.
  static constexpr std::uint32_t kTableSlots = 8192;
  static constexpr std::uint32_t kFree = 0xFFFFFFFF;

  static std::uint32_t hash(std::uint32_t key) { return (key * 2654435761u) >> (32 - 13); }

  // The slot of key, or the free slot where it would go.
  std::uint32_t slotFor(std::uint32_t key) const {
    std::uint32_t slot = hash(key);
    while (entries_[slot] != kFree && entries_[slot] >> 12 != key)
      slot = (slot + 1) & (kTableSlots - 1);
    return slot;
  }

  // The first position from i on (up to end) whose index is not c; eight at a time.
  static std::size_t runEnd(const std::uint8_t* data, std::size_t i, std::size_t end,
                            std::uint8_t c) {
    if constexpr (std::endian::native == std::endian::little) {
      const std::uint64_t all = 0x0101010101010101u * c;
      for (; i + 8 <= end; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        if (const std::uint64_t differs = word ^ all; differs != 0)
          return i + static_cast<std::size_t>(std::countr_zero(differs) / 8);
      }
    }
    while (i < end && data[i] == c) ++i;
    return i;
  }

  void reset() {
    std::fill(std::begin(entries_), std::end(entries_), kFree);
    std::fill(std::begin(lastChild_), std::end(lastChild_), 0u);
    for (auto& run : runCodes_) run.clear();
    nextCode_ = kFirstFreeCode;
    width_ = kMinCodeSize + 1;
  }

  // The string of code prefix followed by c gets the next code.
  void addEntry(std::uint32_t slot, int prefix, std::uint8_t c) {
    entries_[slot] =
        (static_cast<std::uint32_t>(prefix) << 8 | c) << 12 | static_cast<std::uint32_t>(nextCode_);
    lastChild_[prefix] = (c + 1u) << 12 | static_cast<std::uint32_t>(nextCode_);
    std::vector<std::uint16_t>& run = runCodes_[c];
    if (prefix == (run.empty() ? c : run.back()))
      run.push_back(static_cast<std::uint16_t>(nextCode_));
    ++nextCode_;
    // The decoder adds each entry one code later than the encoder; its code width grows once its
    // next free code no longer fits, which here is one entry after ours.
    if (nextCode_ > (1 << width_) && width_ < 12) ++width_;
    if (nextCode_ == kMaxCodes) {
      emit(kClearCode);
      reset();
    }
  }

  void emit(int code) {
    bits_ |= static_cast<std::uint64_t>(code) << bitCount_;
    bitCount_ += width_;
    while (bitCount_ >= 8) {
      putByte(static_cast<std::uint8_t>(bits_ & 0xFF));
      bits_ >>= 8;
      bitCount_ -= 8;
    }
  }

  void putByte(std::uint8_t b) {
    block_[blockSize_++] = b;
    if (blockSize_ == 255) flushBlock();
  }

  void flushBlock() {
    if (blockSize_ == 0) return;
    out_.push_back(static_cast<std::uint8_t>(blockSize_));
    out_.insert(out_.end(), block_, block_ + blockSize_);
    blockSize_ = 0;
  }

  void finishBlocks() {
    if (bitCount_ > 0) putByte(static_cast<std::uint8_t>(bits_ & 0xFF));
    bits_ = 0;
    bitCount_ = 0;
    flushBlock();
    out_.push_back(0);  // block terminator
  }

  std::vector<std::uint8_t>& out_;
  std::uint32_t entries_[kTableSlots];
  // The child each code had last: its index + 1 above its code (0: none yet).
  std::uint32_t lastChild_[kMaxCodes];
  // runCodes_[c][k - 2]: the code of c repeated k times, for k = 2 up to the longest in the table.
  std::array<std::vector<std::uint16_t>, 256> runCodes_;
  int nextCode_ = kFirstFreeCode;
  int width_ = kMinCodeSize + 1;
  std::uint64_t bits_ = 0;
  int bitCount_ = 0;
  std::uint8_t block_[255];
  int blockSize_ = 0;
};

}  // namespace

void appendHeader(std::vector<std::uint8_t>& out, int width, int height) {
  static constexpr char kSignature[] = "GIF89a";
  out.insert(out.end(), kSignature, kSignature + 6);
  appendWord(out, width);
  appendWord(out, height);
  out.push_back(0x70);  // no global colour table, 8 bits of colour resolution
  out.push_back(0);     // background colour
  out.push_back(0);     // square pixels
  // NETSCAPE2.0 application extension: loop count 0, for ever.
  static constexpr std::uint8_t kLoop[] = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                                           'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
  out.insert(out.end(), std::begin(kLoop), std::end(kLoop));
}

void appendFrame(std::vector<std::uint8_t>& out, const PixelRect& rect, const std::uint8_t* indexes,
                 std::span<const std::uint8_t, 768> palette, int delay_cs,
                 std::optional<std::uint8_t> transparent) {
  // Disposal 1: the frame stays in place; bit 0: a transparent index follows.
  out.insert(out.end(), {0x21, 0xF9, 0x04, static_cast<std::uint8_t>(transparent ? 0x05 : 0x04)});
  appendWord(out, std::clamp(delay_cs, 0, kMaxDelay_cs));
  out.insert(out.end(), {transparent.value_or(0), 0x00});  // transparent index; terminator
  out.push_back(0x2C);
  appendWord(out, rect.x);
  appendWord(out, rect.y);
  appendWord(out, rect.width);
  appendWord(out, rect.height);
  out.push_back(0x87);  // local colour table of 2^(7+1) entries, not interlaced
  out.insert(out.end(), palette.begin(), palette.end());
  auto lzw = std::make_unique<LzwEncoder>(out);
  lzw->encode(indexes,
              static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height));
}

void setDelay(std::vector<std::uint8_t>& out, std::size_t frameStart, int delay_cs) {
  const int d = std::clamp(delay_cs, 0, kMaxDelay_cs);
  out[frameStart + kDelayOffset] = static_cast<std::uint8_t>(d & 0xFF);
  out[frameStart + kDelayOffset + 1] = static_cast<std::uint8_t>(d >> 8);
}

void appendTrailer(std::vector<std::uint8_t>& out) { out.push_back(0x3B); }

}  // namespace intro::media::gif
