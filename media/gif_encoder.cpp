#include "media/gif_encoder.h"

#include <algorithm>
#include <cstring>
#include <memory>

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
    for (std::size_t i = 1; i < n; ++i) {
      const std::uint8_t c = data[i];
      const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | c;
      std::uint32_t slot = hash(key);
      while (true) {
        const std::uint32_t k = keys_[slot];
        if (k == key + 1) {
          prefix = codes_[slot];
          break;
        }
        if (k == 0) {
          emit(prefix);
          addEntry(slot, key);
          prefix = c;
          break;
        }
        slot = (slot + 1) & (kTableSlots - 1);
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
  static constexpr std::uint32_t kTableSlots = 8192;  // open addressing, at most half full

  static std::uint32_t hash(std::uint32_t key) { return (key * 2654435761u) >> (32 - 13); }

  void reset() {
    std::memset(keys_, 0, sizeof keys_);
    nextCode_ = kFirstFreeCode;
    width_ = kMinCodeSize + 1;
  }

  void addEntry(std::uint32_t slot, std::uint32_t key) {
    keys_[slot] = key + 1;
    codes_[slot] = static_cast<std::uint16_t>(nextCode_++);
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
  std::uint32_t keys_[kTableSlots];  // key + 1 of each slot; 0 is free
  std::uint16_t codes_[kTableSlots];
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
