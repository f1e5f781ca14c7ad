// Making payload images in code: the shipped tables and settings, and setters for the parts a show
// author changes. Used by the tests, the show tools and the built-in show.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "payload/payload_image.h"

namespace intro::payload {

// A note as stored in the tune: octave, tone (semitone + 1 in the high nibble, articulation index
// in the low nibble) and length in 48ths of a timer tick.
struct NoteBytes {
  std::uint8_t octave = 0;
  std::uint8_t tone = 0;
  std::uint16_t length = 0;
};

// The value at (row, column) of colour pattern p (0 to 8), by the pattern's rule.
std::uint8_t colourPatternValue(int p, int row, int column);

// A payload exactly as the shipped ones are, apart from the three effects and the picture: every
// table, every stored setting and state value, an empty tune, the script "[END]", an all-zero font
// bank and an all-zero picture. The effects are those of the first shipped show (2, 9, 10).
PayloadImage makeShippedPayload();

// Setters for what a show author fills. Each writes only its own fields.
void setEffects(PayloadImage& image, std::uint8_t startEffect, std::uint8_t entranceEffect,
                std::uint8_t exitEffect);
// The script; the rest of the 7,000 bytes is zero. Text longer than 7,000 bytes is cut.
void setScript(PayloadImage& image, std::string_view script);
// The note count and the notes (at most 2,491; more are cut).
void setTune(PayloadImage& image, std::span<const NoteBytes> notes);
// The notes that setTune stored: as many as the note count says, at most 2,491.
std::vector<NoteBytes> tuneNotesOf(const PayloadImage& image);
void setPicture(PayloadImage& image, std::span<const std::uint8_t> palette768,
                std::span<const std::uint8_t> pixels64000);
// Bank font k (0 to 4): up to 4,096 bytes.
void setBankFont(PayloadImage& image, int k, std::span<const std::uint8_t> data);
void setCycleSlot(PayloadImage& image, int slot, std::uint8_t first, std::uint8_t last,
                  std::int8_t delay, std::uint8_t mode, std::int8_t counter = 0);

// A picture for tests: colour bars, a grey ramp and a diagonal band of the colours 112 to 143
// that the shipped cycling slot rotates.
PayloadImage makeTestPatternPayload();

}  // namespace intro::payload
