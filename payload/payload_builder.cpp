#include "payload/payload_builder.h"

#include <algorithm>
#include <array>

namespace intro::payload {

namespace {

// Tables as shipped. Each table's comment says where its numbers come from.

// 10,000 x 2^(k/12), rounded down, for the semitones above C.
constexpr std::array<std::uint16_t, 12> kSemitoneRatio = {10000, 10594, 11224, 11892, 12599, 13348,
                                                          14142, 14983, 15874, 16817, 17817, 18877};
// The equal-tempered C of octaves 0 to 8 (A above middle C at 440 Hz), rounded to whole hertz.
constexpr std::array<std::uint16_t, 9> kOctaveBase = {33,   65,   131,  262, 523,
                                                      1047, 2093, 4186, 8372};
// Tenths of a note's length during which it sounds: 10 minus the articulation index.
constexpr std::array<std::uint16_t, 11> kArticulationTenths = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
// Data offsets of the nine colour patterns; they are stored in the order 1, 0, 3, 2, 4 to 8.
constexpr std::array<std::uint16_t, 9> kPatternOffsets = {0x598C, 0x588C, 0x5B8C, 0x5A8C, 0x5C8C,
                                                          0x5D8C, 0x5E8C, 0x5F8C, 0x608C};
// Register pairs (index, value) that open the character-generator plane and close it again.
constexpr std::array<std::uint8_t, 10> kFontPlaneOpen = {2, 4, 4, 7, 5, 0, 6, 4, 4, 2};
constexpr std::array<std::uint8_t, 10> kFontPlaneClose = {2, 3, 4, 3, 5, 16, 6, 14, 4, 0};
// Glyph heights and glyph sources (BIOS font selector, or 0 for the font bank) per font number.
constexpr std::array<std::uint16_t, 8> kFontHeights = {8, 14, 16, 16, 16, 16, 16, 16};
constexpr std::array<std::uint16_t, 8> kFontSources = {3, 2, 6, 6, 6, 6, 6, 6};
// Words moved per band row, read at byte `scrollStep` of the table: (328 - step) / 2.
constexpr std::array<std::uint16_t, 5> kMoveWordsByStep = {0, 163, 162, 0, 160};
// Colour-list length figure per pattern (count for 0 to 3, highest value for 4 to 8).
constexpr std::array<std::uint8_t, 9> kPatternLengths = {32, 32, 8, 8, 38, 38, 38, 38, 18};

template <std::size_t N>
void putWords(PayloadImage& image, DataField f, const std::array<std::uint16_t, N>& words) {
  for (std::size_t i = 0; i < N; ++i) image.setU16(f, words[i], i);
}
template <std::size_t N>
void putBytes(PayloadImage& image, DataField f, const std::array<std::uint8_t, N>& values) {
  std::copy(values.begin(), values.end(), image.span(f).begin());
}

}  // namespace

std::uint8_t colourPatternValue(int p, int r, int c) {
  switch (p) {
    case 0:
      return static_cast<std::uint8_t>(31 - r);
    case 1:
      return static_cast<std::uint8_t>(r);
    case 2:
      return static_cast<std::uint8_t>(c);
    case 3:
      return static_cast<std::uint8_t>(7 - c);
    case 4:
      return static_cast<std::uint8_t>(r + c);
    case 5:
      return static_cast<std::uint8_t>(r + 7 - c);
    case 6:
      return static_cast<std::uint8_t>(31 - r + c);
    case 7:
      return static_cast<std::uint8_t>(38 - r - c);
    default: {
      const int dr = r <= 15 ? 15 - r : r - 16;
      const int dc = c <= 3 ? 3 - c : c - 4;
      return static_cast<std::uint8_t>(dr + dc);
    }
  }
}

PayloadImage makeShippedPayload() {
  PayloadImage image;  // all zero
  putWords(image, field::semitoneRatio, kSemitoneRatio);
  putWords(image, field::octaveBase, kOctaveBase);
  putWords(image, field::articulationTenths, kArticulationTenths);
  putWords(image, field::patternOffsets, kPatternOffsets);
  for (int p = 0; p < 9; ++p) {
    const std::size_t base = imagePos(kPatternOffsets[p]);
    for (int r = 0; r < 32; ++r)
      for (int c = 0; c < 8; ++c) image.bytes[base + 8 * r + c] = colourPatternValue(p, r, c);
  }
  putBytes(image, field::fontPlaneOpen, kFontPlaneOpen);
  putBytes(image, field::fontPlaneClose, kFontPlaneClose);
  setEffects(image, 2, 9, 10);
  for (int s = 0; s < 16; ++s) {
    if (s == 0)
      setCycleSlot(image, 0, 112, 143, 0, 0);
    else
      setCycleSlot(image, s, 21, 21, 21, 2);
  }
  image.setU16(field::noteIndex, 0xFFFF);
  image.setU16(field::bandRow, 80);
  image.setU16(field::bandTop, 0);
  image.setU16(field::bandBottom, 165);
  image.setU16(field::bandLeft, 0);
  image.setU16(field::bandRight, 319);
  image.setU8(field::bounceMode, 4);
  image.setU16(field::scrollStep, 4);
  image.setU16(field::scrolledSinceGlyph, 8);
  for (int i = 0; i < 8; ++i) image.setU16(field::maskColours, 277, i);
  image.setU16(field::textPos, 0xFFFF);
  setScript(image, "[END]");
  putWords(image, field::fontHeights, kFontHeights);
  putWords(image, field::fontSources, kFontSources);
  putWords(image, field::moveWordsByStep, kMoveWordsByStep);
  putBytes(image, field::patternLengths, kPatternLengths);
  return image;
}

void setEffects(PayloadImage& image, std::uint8_t startEffect, std::uint8_t entranceEffect,
                std::uint8_t exitEffect) {
  image.setU8(field::startEffect, startEffect);
  image.setU8(field::entranceEffect, entranceEffect);
  image.setU8(field::exitEffect, exitEffect);
}

void setScript(PayloadImage& image, std::string_view script) {
  auto text = image.span(field::scriptText);
  std::fill(text.begin(), text.end(), 0);
  const std::size_t n = std::min(script.size(), text.size());
  std::copy_n(script.begin(), n, text.begin());
}

void setTune(PayloadImage& image, std::span<const NoteBytes> notes) {
  const std::size_t n = std::min<std::size_t>(notes.size(), kMaxNotes);
  image.setU16(field::tuneNoteCount, static_cast<std::uint16_t>(n));
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t p = field::tuneNotes.pos() + 4 * k;
    image.bytes[p] = notes[k].octave;
    image.bytes[p + 1] = notes[k].tone;
    image.bytes[p + 2] = static_cast<std::uint8_t>(notes[k].length & 0xFF);
    image.bytes[p + 3] = static_cast<std::uint8_t>(notes[k].length >> 8);
  }
}

std::vector<NoteBytes> tuneNotesOf(const PayloadImage& image) {
  const std::size_t count = std::min<std::size_t>(image.u16(field::tuneNoteCount), kMaxNotes);
  std::vector<NoteBytes> notes(count);
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t p = field::tuneNotes.pos() + 4 * k;
    notes[k] = {image.bytes[p], image.bytes[p + 1],
                static_cast<std::uint16_t>(image.bytes[p + 2] | (image.bytes[p + 3] << 8))};
  }
  return notes;
}

void setPicture(PayloadImage& image, std::span<const std::uint8_t> palette768,
                std::span<const std::uint8_t> pixels64000) {
  auto pal = image.picturePalette();
  std::copy_n(palette768.begin(), std::min(palette768.size(), pal.size()), pal.begin());
  auto px = image.picturePixels();
  std::copy_n(pixels64000.begin(), std::min(pixels64000.size(), px.size()), px.begin());
}

void setBankFont(PayloadImage& image, int k, std::span<const std::uint8_t> data) {
  if (k < 0 || k >= kBankFonts) return;
  auto bank = image.fontBank().subspan(static_cast<std::size_t>(k) * kBankFontSize, kBankFontSize);
  std::copy_n(data.begin(), std::min(data.size(), bank.size()), bank.begin());
}

void setCycleSlot(PayloadImage& image, int slot, std::uint8_t first, std::uint8_t last,
                  std::int8_t delay, std::uint8_t mode, std::int8_t counter) {
  image.setU8(field::cycleFirst, first, slot);
  image.setU8(field::cycleLast, last, slot);
  image.setU8(field::cycleDelay, static_cast<std::uint8_t>(delay), slot);
  image.setU8(field::cycleMode, mode, slot);
  image.setU8(field::cycleCounter, static_cast<std::uint8_t>(counter), slot);
}

PayloadImage makeTestPatternPayload() {
  PayloadImage image = makeShippedPayload();
  std::array<std::uint8_t, 768> palette{};
  // 0 to 15: the sixteen EGA colours; 16 to 31 a grey ramp; 112 to 143 a rainbow that cycles.
  constexpr std::uint8_t kEga[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                        {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) palette[3 * i + c] = kEga[i][c];
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) palette[3 * (16 + i) + c] = static_cast<std::uint8_t>(i * 63 / 15);
  for (int i = 0; i < 32; ++i) {
    const int phase = i * 6;  // 0..186 around a 192-step colour ring
    const int seg = phase / 32, f = (phase % 32) * 63 / 31;
    int r = 0, g = 0, b = 0;
    switch (seg) {
      case 0:
        r = 63;
        g = f;
        break;
      case 1:
        r = 63 - f;
        g = 63;
        break;
      case 2:
        g = 63;
        b = f;
        break;
      case 3:
        g = 63 - f;
        b = 63;
        break;
      case 4:
        r = f;
        b = 63;
        break;
      default:
        r = 63;
        b = 63 - f;
        break;
    }
    palette[3 * (112 + i)] = static_cast<std::uint8_t>(r);
    palette[3 * (112 + i) + 1] = static_cast<std::uint8_t>(g);
    palette[3 * (112 + i) + 2] = static_cast<std::uint8_t>(b);
  }
  std::array<std::uint8_t, kFrameBytes> pixels{};
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      std::uint8_t v;
      if (y < 40)
        v = static_cast<std::uint8_t>(1 + x / 20 % 15);
      else if (y >= 180)
        v = static_cast<std::uint8_t>(16 + x / 20);
      else
        v = static_cast<std::uint8_t>(112 + ((x + y) / 6) % 32);
      pixels[320 * y + x] = v;
    }
  }
  setPicture(image, palette, pixels);
  return image;
}

}  // namespace intro::payload
