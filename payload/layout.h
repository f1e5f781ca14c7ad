// Where everything stands in a payload image: the three blocks and every field of the data block.
//
// Positions inside the data block are "data offsets": they count from 10 bytes before the block's
// first byte, so the first byte is data offset 0x000A. The font bank and the picture block count
// from their own first byte. All 16-bit numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace intro::payload {

inline constexpr std::size_t kPayloadSize = 128464;
inline constexpr std::size_t kDataBlockSize = 43216;
inline constexpr std::size_t kFontBankSize = 20480;
inline constexpr std::size_t kPictureBlockSize = 64768;

inline constexpr std::size_t kDataBlockStart = 0;
inline constexpr std::size_t kFontBankStart = kDataBlockStart + kDataBlockSize;    // 43,216
inline constexpr std::size_t kPictureBlockStart = kFontBankStart + kFontBankSize;  // 63,696
static_assert(kPictureBlockStart + kPictureBlockSize == kPayloadSize);

// The data offset of the data block's first byte.
inline constexpr std::uint16_t kDataOffsetBase = 0x000A;

// Image position of a data offset.
constexpr std::size_t imagePos(std::uint16_t dataOffset) {
  return static_cast<std::size_t>(dataOffset) - kDataOffsetBase;
}

// One field of the data block: its data offset and its size in bytes.
struct DataField {
  std::uint16_t offset;
  std::uint16_t size;
  constexpr std::size_t pos() const { return imagePos(offset); }
  constexpr std::uint16_t end() const { return static_cast<std::uint16_t>(offset + size); }
};

// Screen and band geometry shared by several parts of the show.
inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr std::size_t kFrameBytes = 64000;
inline constexpr int kBandRows = 34;
inline constexpr int kBandWidth = 328;
inline constexpr int kGlyphColumnWidth = 8;
inline constexpr std::size_t kWorkBufferSize = 11152;  // 34 x 328, the band's size
inline constexpr std::size_t kFontPlaneSize = 8192;    // 256 glyphs of 32 rows
inline constexpr int kMaxNotes = 2491;
inline constexpr std::size_t kScriptSize = 7000;

// The data block, field by field, in stored order. Each field ends where the next begins; the
// static_asserts below check that the table has no gaps and ends exactly at the block's end.
namespace field {
inline constexpr DataField ScrollBand{0x000A, 34 * 328};
inline constexpr DataField GlyphColumn{0x2B9A, 34 * 8};
inline constexpr DataField WorkBuffer{0x2CAA, 11152};
inline constexpr DataField semitoneRatio{0x583A, 12 * 2};
inline constexpr DataField octaveBase{0x5852, 9 * 2};
inline constexpr DataField articulationTenths{0x5864, 11 * 2};
inline constexpr DataField patternOffsets{0x587A, 9 * 2};
inline constexpr DataField ColourPatterns{0x588C, 9 * 256};
inline constexpr DataField fontPlaneOpen{0x618C, 10};
inline constexpr DataField fontPlaneClose{0x6196, 10};
inline constexpr DataField unused61A0{0x61A0, 2};
inline constexpr DataField startEffect{0x61A2, 1};
inline constexpr DataField entranceEffect{0x61A3, 1};
inline constexpr DataField exitEffect{0x61A4, 1};
inline constexpr DataField unused61A5{0x61A5, 1};
inline constexpr DataField cycleFirst{0x61A6, 16};
inline constexpr DataField cycleLast{0x61B6, 16};
inline constexpr DataField cycleDelay{0x61C6, 16};
inline constexpr DataField cycleMode{0x61D6, 16};
inline constexpr DataField cycleCounter{0x61E6, 16};
inline constexpr DataField rgbScratch{0x61F6, 3};
inline constexpr DataField paletteWork{0x61F9, 768};
inline constexpr DataField savedTickVector{0x64F9, 4};
inline constexpr DataField musicOn{0x64FD, 1};
inline constexpr DataField pitch{0x64FE, 1};
inline constexpr DataField articulation{0x64FF, 1};
inline constexpr DataField octave{0x6500, 1};
inline constexpr DataField noteTicks{0x6501, 2};
inline constexpr DataField soundTicks{0x6503, 2};
inline constexpr DataField totalTicks{0x6505, 2};
inline constexpr DataField tickCount{0x6507, 2};
inline constexpr DataField noteIndex{0x6509, 2};
inline constexpr DataField noteCount{0x650B, 2};
inline constexpr DataField tune{0x650D, 10000};
inline constexpr DataField bandRow{0x8C1D, 2};
inline constexpr DataField bandTop{0x8C1F, 2};
inline constexpr DataField bandBottom{0x8C21, 2};
inline constexpr DataField bandLeft{0x8C23, 2};
inline constexpr DataField bandRight{0x8C25, 2};
inline constexpr DataField bounceMode{0x8C27, 1};
inline constexpr DataField cellColours{0x8C28, 256};
inline constexpr DataField scrollStep{0x8D28, 2};
inline constexpr DataField moveWords{0x8D2A, 2};
inline constexpr DataField scrolledSinceGlyph{0x8D2C, 2};
inline constexpr DataField glyphTop{0x8D2E, 2};
inline constexpr DataField fontNumber{0x8D30, 1};
inline constexpr DataField fontAddress{0x8D31, 4};
inline constexpr DataField doubleHeight{0x8D35, 1};
inline constexpr DataField glyphHeight{0x8D36, 2};
inline constexpr DataField maskColours{0x8D38, 8 * 2};
inline constexpr DataField textPos{0x8D48, 2};
inline constexpr DataField scriptText{0x8D4A, 7000};
inline constexpr DataField numberBuffer{0xA8A2, 5};
inline constexpr DataField fontHeights{0xA8A7, 8 * 2};
inline constexpr DataField fontSources{0xA8B7, 8 * 2};
inline constexpr DataField moveWordsByStep{0xA8C7, 5 * 2};
inline constexpr DataField patternLengths{0xA8D1, 9};

// Inside `tune`: the note count at byte 20 and the notes from byte 36, 4 bytes each.
inline constexpr DataField tuneNoteCount{0x6521, 2};
inline constexpr DataField tuneNotes{0x6531, 2491 * 4};

// Every field in stored order, for the layout check and for tools that list fields.
inline constexpr DataField kAll[] = {
    ScrollBand,      GlyphColumn,
    WorkBuffer,      semitoneRatio,
    octaveBase,      articulationTenths,
    patternOffsets,  ColourPatterns,
    fontPlaneOpen,   fontPlaneClose,
    unused61A0,      startEffect,
    entranceEffect,  exitEffect,
    unused61A5,      cycleFirst,
    cycleLast,       cycleDelay,
    cycleMode,       cycleCounter,
    rgbScratch,      paletteWork,
    savedTickVector, musicOn,
    pitch,           articulation,
    octave,          noteTicks,
    soundTicks,      totalTicks,
    tickCount,       noteIndex,
    noteCount,       tune,
    bandRow,         bandTop,
    bandBottom,      bandLeft,
    bandRight,       bounceMode,
    cellColours,     scrollStep,
    moveWords,       scrolledSinceGlyph,
    glyphTop,        fontNumber,
    fontAddress,     doubleHeight,
    glyphHeight,     maskColours,
    textPos,         scriptText,
    numberBuffer,    fontHeights,
    fontSources,     moveWordsByStep,
    patternLengths,
};

constexpr bool fieldsAreContiguous() {
  std::uint16_t expected = kDataOffsetBase;
  for (const DataField& f : kAll) {
    if (f.offset != expected) return false;
    expected = f.end();
  }
  return imagePos(expected) == kDataBlockSize;
}
static_assert(fieldsAreContiguous(), "data block fields must follow one another without gaps");
static_assert(imagePos(patternLengths.offset) + 9 == kDataBlockSize);
static_assert(imagePos(0xA8D9) == kDataBlockSize - 1, "the data block's last byte is 0xA8D9");
static_assert(tuneNoteCount.offset == tune.offset + 20 && tuneNotes.offset == tune.offset + 36);
static_assert(tuneNotes.end() == tune.end());
}  // namespace field

// The picture block: palette, then pixels (positions from the block's first byte).
inline constexpr std::size_t kPicturePaletteSize = 768;
inline constexpr std::size_t kPicturePixelsOffset = 768;
static_assert(kPicturePixelsOffset + kFrameBytes == kPictureBlockSize);

// The font bank: five fonts of 4,096 bytes.
inline constexpr std::size_t kBankFontSize = 4096;
inline constexpr int kBankFonts = 5;
static_assert(kBankFontSize * kBankFonts == kFontBankSize);

// In a shipped program file the payload is the last 128,464 bytes of a 133,130-byte file.
inline constexpr std::size_t kShippedProgramSize = 133130;
inline constexpr std::size_t kShippedPayloadStart = 0x123A;
static_assert(kShippedProgramSize - kShippedPayloadStart == kPayloadSize);

}  // namespace intro::payload
