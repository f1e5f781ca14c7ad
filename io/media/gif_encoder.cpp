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

// 0xFF in every byte of v that is not zero, 0 in the others.
constexpr std::uint64_t nonZeroBytes(std::uint64_t v) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
  const std::uint64_t high = (((v & kLow7) + kLow7) | v) & ~kLow7;  // bit 7 of each byte
  return (high >> 7) * 0xFF;
}

// The fewest bits that hold every index below count (at least 1).
int bitsFor(int count) {
  int bits = 1;
  while ((1 << bits) < count) ++bits;
  return bits;
}

// Variable-width LZW as GIF uses it: for indexes of minCodeSize bits, the clear code
// 2^minCodeSize, the end code after it, codes of minCodeSize + 1 to 12 bits, least significant
// bit first, packed into sub-blocks of at most 255 bytes.
// Strings grow greedily: by the pixel's preferred index where the table holds that string, else
// by its other index (FrameIndexes).
class LzwEncoder {
 public:
  // One frame's indexes into out. (An encoder codes one frame after the other, its tables kept.)
  void encode(std::vector<std::uint8_t>& out, int minCodeSize, const std::uint8_t* preferred,
              const std::uint8_t* others, std::size_t n) {
    out_ = &out;
    minCodeSize_ = minCodeSize;
    clearCode_ = 1 << minCodeSize;
    endCode_ = clearCode_ + 1;
    firstFreeCode_ = clearCode_ + 2;
    bits_ = 0;
    bitCount_ = 0;
    blockSize_ = 0;
    out.push_back(static_cast<std::uint8_t>(minCodeSize_));
    n_ = n;
    reset(0);
    emit(clearCode_);
    if (n == 0) {
      emit(endCode_);
      finishBlocks();
      return;
    }
    int prefix = preferred[0];
    // While the string matched so far is one index repeated (runLength times), it grows along
    // that index's run codes without the hash table: the transparent index of unchanged pixels
    // comes in long runs.
    std::uint8_t runIndex = preferred[0];
    std::size_t runLength = 1;
    for (std::size_t i = 1; i < n; ++i) {
      const std::uint8_t c = preferred[i];
      const std::uint8_t other = others ? others[i] : c;
      if (runLength > 0 && (c == runIndex || other == runIndex)) {
        const std::vector<std::uint16_t>& run = runCodes_[runIndex];
        if (runLength <= run.size()) {  // a longer run is in the table: take all it can
          const std::size_t end = std::min(n, i + (run.size() + 1 - runLength));
          const std::size_t j = runEnd(preferred, others, i + 1, end, runIndex);
          runLength += j - i;
          prefix = run[runLength - 2];
          i = j - 1;
          continue;
        }
        if (c == other) {
          // The run one longer is new (no other string can be it, so the table need not be
          // asked), and the pixel has no other index.
          endString(prefix, runIndex, i, slotFor(keyOf(prefix, runIndex)));
          prefix = runIndex;
          runLength = 1;
          continue;
        }
      }
      // The string grows by the pixel's preferred index or else by its other one, whichever the
      // table holds.
      if (const int code = child(prefix, c, other); code >= 0) {
        prefix = code;
        runLength = 0;
        continue;
      }
      // The string ends; the pixel starts the next one (where child found no string of c, the
      // new one goes).
      endString(prefix, c, i, freeSlot_);
      prefix = c;
      runIndex = c;
      runLength = 1;
    }
    emit(prefix);
    emit(endCode_);
    finishBlocks();
  }

 private:
  static constexpr int kMaxCodes = 4096;
  // A full table is kept when the pixels left would take fewer codes than this at the rate it
  // filled (measured on the built-in show: 1,000 saves 0.2 %, 3,000 and more cost much more).
  static constexpr std::size_t kKeptTableCodes = 1000;
  // The table: open addressing, at most a quarter full. A slot holds the key (the prefix's code and
  // the index that follows, 20 bits) above the string's code (12 bits), so one load finds both.
  // No key reaches 0xFFFFF (the last code, 4095, is never a prefix of an entry), which leaves
  // all bits set free to mean an empty slot.
  static constexpr std::uint32_t kTableSlots = 16384;
  static constexpr std::uint32_t kFree = 0xFFFFFFFF;

  static std::uint32_t hash(std::uint32_t key) { return (key * 2654435761u) >> (32 - 14); }
  static std::uint32_t keyOf(int prefix, std::uint8_t c) {
    return static_cast<std::uint32_t>(prefix) << 8 | c;
  }

  // The slot of key, or the free slot where it would go.
  std::uint32_t slotFor(std::uint32_t key) const {
    std::uint32_t slot = hash(key);
    while (entries_[slot] != kFree && entries_[slot] >> 12 != key)
      slot = (slot + 1) & (kTableSlots - 1);
    return slot;
  }

  // The code of prefix's string followed by c, or else by other, or -1 when the table holds
  // neither; then freeSlot_ is the free slot for c's. The child each code had last is asked first:
  // the doubled columns and repeated rows of a scaled picture meet the same strings again.
  int child(int prefix, std::uint8_t c, std::uint8_t other) {
    const std::uint32_t lastChild = lastChild_[prefix];
    if (lastChild >> 12 == c + 1u) return static_cast<int>(lastChild & 0xFFF);
    freeSlot_ = slotFor(keyOf(prefix, c));
    std::uint32_t entry = entries_[freeSlot_];
    std::uint8_t by = c;
    if (entry == kFree && other != c) {
      if (lastChild >> 12 == other + 1u) return static_cast<int>(lastChild & 0xFFF);
      entry = entries_[slotFor(keyOf(prefix, other))];
      by = other;
    }
    if (entry == kFree) return -1;
    lastChild_[prefix] = (by + 1u) << 12 | (entry & 0xFFF);
    return static_cast<int>(entry & 0xFFF);
  }

  // The first position from i on (up to end) that can be coded as c by neither its index nor its
  // alternative; eight at a time.
  static std::size_t runEnd(const std::uint8_t* preferred, const std::uint8_t* others,
                            std::size_t i, std::size_t end, std::uint8_t c) {
    const auto takes = [&](std::size_t k) {
      return preferred[k] == c || (others && others[k] == c);
    };
    if (i < end && !takes(i)) return i;  // most runs of a scaled picture are a doubled dot
    if constexpr (std::endian::native == std::endian::little) {
      const std::uint64_t all = 0x0101010101010101u * c;
      for (; i + 8 <= end; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, preferred + i, 8);
        std::uint64_t cannot = nonZeroBytes(word ^ all);
        if (others && cannot != 0) {
          std::memcpy(&word, others + i, 8);
          cannot &= nonZeroBytes(word ^ all);
        }
        if (cannot != 0) return i + static_cast<std::size_t>(std::countr_zero(cannot) / 8);
      }
    }
    while (i < end && takes(i)) ++i;
    return i;
  }

  void reset(std::size_t at) {
    start_ = at;
    full_ = false;
    std::fill(std::begin(entries_), std::end(entries_), kFree);
    std::fill_n(lastChild_, firstFreeCode_, 0u);  // a code's own is cleared as it is made
    for (auto& run : runCodes_) run.clear();
    nextCode_ = firstFreeCode_;
    width_ = minCodeSize_ + 1;
  }

  // The string of code prefix ends before pixel i, which starts the next one coded as c: the
  // string's code goes out, and the string followed by c gets the next code in its free slot,
  // while the table has room.
  void endString(int prefix, std::uint8_t c, std::size_t i, std::uint32_t slot) {
    emit(prefix);
    if (full_) return;
    entries_[slot] = keyOf(prefix, c) << 12 | static_cast<std::uint32_t>(nextCode_);
    lastChild_[prefix] = (c + 1u) << 12 | static_cast<std::uint32_t>(nextCode_);
    lastChild_[nextCode_] = 0;
    std::vector<std::uint16_t>& run = runCodes_[c];
    if (prefix == (run.empty() ? c : run.back()))
      run.push_back(static_cast<std::uint16_t>(nextCode_));
    ++nextCode_;
    // The decoder adds each entry one code later than the encoder; its code width grows once its
    // next free code no longer fits, which here is one entry after ours.
    if (nextCode_ > (1 << width_) && width_ < 12) ++width_;
    if (nextCode_ == kMaxCodes) {
      // Near the frame's end the table is kept: learning new strings would not pay back.
      const std::size_t perCode = (i - start_) / (kMaxCodes - firstFreeCode_) + 1;
      if (n_ - i < kKeptTableCodes * perCode) {
        full_ = true;
        return;
      }
      emit(clearCode_);
      reset(i);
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
    out_->push_back(static_cast<std::uint8_t>(blockSize_));
    out_->insert(out_->end(), block_, block_ + blockSize_);
    blockSize_ = 0;
  }

  void finishBlocks() {
    if (bitCount_ > 0) putByte(static_cast<std::uint8_t>(bits_ & 0xFF));
    bits_ = 0;
    bitCount_ = 0;
    flushBlock();
    out_->push_back(0);  // block terminator
  }

  std::vector<std::uint8_t>* out_ = nullptr;
  int minCodeSize_ = 8, clearCode_ = 256, endCode_ = 257, firstFreeCode_ = 258;
  std::uint32_t entries_[kTableSlots];
  // The child each code had last: its index + 1 above its code (0: none yet).
  std::uint32_t lastChild_[kMaxCodes];
  // runCodes_[c][k - 2]: the code of c repeated k times, for k = 2 up to the longest in the table.
  std::array<std::vector<std::uint16_t>, 256> runCodes_;
  int nextCode_ = 0;
  std::uint32_t freeSlot_ = 0;
  std::size_t n_ = 0, start_ = 0;
  bool full_ = false;
  int width_ = 0;
  std::uint64_t bits_ = 0;
  int bitCount_ = 0;
  std::uint8_t block_[255];
  int blockSize_ = 0;
};

void appendTable(std::vector<std::uint8_t>& out, const ColourTable& table, int bits) {
  out.insert(out.end(), table.rgb.begin(), table.rgb.begin() + 3 * (1 << bits));
}

}  // namespace

void appendHeader(std::vector<std::uint8_t>& out, int width, int height,
                  const ColourTable* global) {
  static constexpr char kSignature[] = "GIF89a";
  out.insert(out.end(), kSignature, kSignature + 6);
  appendWord(out, width);
  appendWord(out, height);
  const int bits = global ? bitsFor(global->count) : 0;
  // The global colour table's size, 8 bits of colour resolution.
  out.push_back(static_cast<std::uint8_t>(global ? 0xF0 | (bits - 1) : 0x70));
  out.push_back(0);  // background colour
  out.push_back(0);  // square pixels
  if (global) appendTable(out, *global, bits);
  // NETSCAPE2.0 application extension: loop count 0, for ever.
  static constexpr std::uint8_t kLoop[] = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                                           'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
  out.insert(out.end(), std::begin(kLoop), std::end(kLoop));
}

void appendFrame(std::vector<std::uint8_t>& out, const PixelRect& rect, const FrameIndexes& pixels,
                 const ColourTable* local, int delay_cs, std::optional<std::uint8_t> transparent) {
  // Disposal 1: the frame stays in place; bit 0: a transparent index follows.
  out.insert(out.end(), {0x21, 0xF9, 0x04, static_cast<std::uint8_t>(transparent ? 0x05 : 0x04)});
  appendWord(out, std::clamp(delay_cs, 0, kMaxDelay_cs));
  out.insert(out.end(), {transparent.value_or(0), 0x00});  // transparent index; terminator
  out.push_back(0x2C);
  appendWord(out, rect.x);
  appendWord(out, rect.y);
  appendWord(out, rect.width);
  appendWord(out, rect.height);
  if (local) {
    const int bits = bitsFor(std::max(local->count, pixels.colours));
    out.push_back(static_cast<std::uint8_t>(0x80 | (bits - 1)));  // local table, not interlaced
    appendTable(out, *local, bits);
  } else {
    out.push_back(0);  // the global table, not interlaced
  }
  thread_local const std::unique_ptr<LzwEncoder> lzw = std::make_unique<LzwEncoder>();
  lzw->encode(out, std::max(2, bitsFor(pixels.colours)), pixels.preferred, pixels.other,
              static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height));
}

void appendFrame(std::vector<std::uint8_t>& out, const PixelRect& rect, const std::uint8_t* indexes,
                 std::span<const std::uint8_t, 768> palette, int delay_cs,
                 std::optional<std::uint8_t> transparent) {
  ColourTable table;
  std::copy(palette.begin(), palette.end(), table.rgb.begin());
  table.count = 256;
  appendFrame(out, rect, {indexes, nullptr, 256}, &table, delay_cs, transparent);
}

void setDelay(std::vector<std::uint8_t>& out, std::size_t frameStart, int delay_cs) {
  const int d = std::clamp(delay_cs, 0, kMaxDelay_cs);
  out[frameStart + kDelayOffset] = static_cast<std::uint8_t>(d & 0xFF);
  out[frameStart + kDelayOffset + 1] = static_cast<std::uint8_t>(d >> 8);
}

void appendTrailer(std::vector<std::uint8_t>& out) { out.push_back(0x3B); }

}  // namespace intro::media::gif
