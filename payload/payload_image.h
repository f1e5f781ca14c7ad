// The payload image: one writable block of 128,464 bytes that holds every setting, table, buffer,
// the tune, the script, the font bank and the picture. The show reads and writes its fields in
// place, by name (see layout.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "payload/layout.h"

namespace intro::payload {

class PayloadImage {
 public:
  std::array<std::uint8_t, kPayloadSize> bytes{};

  // A whole field, as a span over the image.
  std::span<std::uint8_t> span(DataField f) { return {bytes.data() + f.pos(), f.size}; }
  std::span<const std::uint8_t> span(DataField f) const { return {bytes.data() + f.pos(), f.size}; }

  // Single values. Field-relative indexes wrap inside the field, so a value taken from the
  // payload can never reach outside it.
  std::uint8_t u8(DataField f, std::size_t index = 0) const {
    return bytes[f.pos() + index % f.size];
  }
  void setU8(DataField f, std::uint8_t v, std::size_t index = 0) {
    bytes[f.pos() + index % f.size] = v;
  }
  std::int8_t i8(DataField f, std::size_t index = 0) const {
    return static_cast<std::int8_t>(u8(f, index));
  }
  // The index-th little-endian word of a field (index counts words).
  std::uint16_t u16(DataField f, std::size_t index = 0) const {
    const std::size_t words = f.size / 2;
    const std::size_t p = f.pos() + 2 * (index % (words ? words : 1));
    return static_cast<std::uint16_t>(bytes[p] | (bytes[p + 1] << 8));
  }
  void setU16(DataField f, std::uint16_t v, std::size_t index = 0) {
    const std::size_t words = f.size / 2;
    const std::size_t p = f.pos() + 2 * (index % (words ? words : 1));
    bytes[p] = static_cast<std::uint8_t>(v & 0xFF);
    bytes[p + 1] = static_cast<std::uint8_t>(v >> 8);
  }

  // The little-endian word that starts at a byte position of the data block given as a data
  // offset (for tables read at a byte position rather than an entry, and for patterns). Positions
  // past the end of the image read as 0.
  std::uint16_t wordAtDataOffset(std::uint32_t dataOffset) const {
    return static_cast<std::uint16_t>(byteAtDataOffset(dataOffset) |
                                      (byteAtDataOffset(dataOffset + 1) << 8));
  }
  std::uint8_t byteAtDataOffset(std::uint32_t dataOffset) const {
    if (dataOffset < kDataOffsetBase) return 0;
    const std::size_t p = dataOffset - kDataOffsetBase;
    return p < kPayloadSize ? bytes[p] : 0;
  }

  std::span<std::uint8_t> fontBank() { return {bytes.data() + kFontBankStart, kFontBankSize}; }
  std::span<const std::uint8_t> fontBank() const {
    return {bytes.data() + kFontBankStart, kFontBankSize};
  }
  std::span<std::uint8_t> picturePalette() {
    return {bytes.data() + kPictureBlockStart, kPicturePaletteSize};
  }
  std::span<const std::uint8_t> picturePalette() const {
    return {bytes.data() + kPictureBlockStart, kPicturePaletteSize};
  }
  std::span<std::uint8_t> picturePixels() {
    return {bytes.data() + kPictureBlockStart + kPicturePixelsOffset, kFrameBytes};
  }
  std::span<const std::uint8_t> picturePixels() const {
    return {bytes.data() + kPictureBlockStart + kPicturePixelsOffset, kFrameBytes};
  }
};

}  // namespace intro::payload
