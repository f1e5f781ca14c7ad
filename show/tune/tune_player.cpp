#include "tune/tune_player.h"

#include <algorithm>

namespace intro::tune {

namespace {

// Where the payload's values leave their limits, the player reads and computes with 16-bit
// near addressing and 16-bit fields, and never faults:
//  - tables and notes are read at 16-bit data offsets: an octave above 8 or an articulation index
//    above 10 reads the payload words that follow its table, and a note index past the tune area
//    (noteCount above 2,491) reads on through the data block, the offset wrapping at 65,536 (the
//    ten offsets before the data block's first byte read as 0);
//  - a quotient that does not fit its 16-bit field (a frequency from edited tables, a sound length
//    from an edited articulation table) is held at 65,535 instead of overflowing the division;
//  - a length of 12,288 or more keeps its whole quotient, up to 1,365 ticks, instead of
//    overflowing an 8-bit tick count;
//  - a frequency below 19 Hz, 0 included, leaves the divisor to setToneFrequency, which programs 0
//    (the counter's 65,536, its lowest tone) instead of dividing by zero.
std::uint8_t byteAt(const payload::PayloadImage& image, std::uint32_t dataOffset) {
  return image.byteAtDataOffset(dataOffset & 0xFFFF);
}

std::uint16_t wordAt(const payload::PayloadImage& image, std::uint32_t dataOffset) {
  return static_cast<std::uint16_t>(byteAt(image, dataOffset) |
                                    (byteAt(image, dataOffset + 1) << 8));
}

std::uint16_t tableEntry(const payload::PayloadImage& image, payload::DataField table,
                         std::uint32_t index) {
  return wordAt(image, table.offset + 2 * index);
}

std::uint16_t heldTo16Bits(std::uint32_t v) {
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(v, 0xFFFF));
}

}  // namespace

std::uint16_t noteFrequency(const payload::PayloadImage& image, std::uint8_t octave,
                            std::uint8_t semitone) {
  const std::uint32_t product =
      std::uint32_t{tableEntry(image, payload::field::octaveBase, octave)} *
      tableEntry(image, payload::field::semitoneRatio, semitone);
  return heldTo16Bits(product / 10000);
}

void loadTuneLength(context::ShowContext& ctx) {
  ctx.image.setU16(payload::field::noteCount, ctx.image.u16(payload::field::tuneNoteCount));
}

void timerTick(context::ShowContext& ctx) {
  payload::PayloadImage& image = ctx.image;
  if (image.u8(payload::field::musicOn) == 0) {  // 1: off, and nothing counted
    ctx.pc.speakerOff();
    return;
  }
  const std::uint16_t ticks = static_cast<std::uint16_t>(image.u16(payload::field::tickCount) + 1);
  image.setU16(payload::field::tickCount, ticks);             // 2
  if (ticks < image.u16(payload::field::soundTicks)) return;  // 3
  ctx.pc.speakerOff();                                        // 4
  if (ticks < image.u16(payload::field::totalTicks)) return;  // 5
  nextNote(ctx);                                              // 6
}

void nextNote(context::ShowContext& ctx) {
  payload::PayloadImage& image = ctx.image;
  const std::uint16_t count = image.u16(payload::field::noteCount);
  if (count == 0) return;  // an empty tune: nothing to play, the speaker stays off

  std::uint16_t index = static_cast<std::uint16_t>(image.u16(payload::field::noteIndex) + 1);
  if (index >= count) index = 0;
  image.setU16(payload::field::noteIndex, index);

  const std::uint32_t note = payload::field::tuneNotes.offset + 4u * index;
  const std::uint8_t octave = byteAt(image, note);
  const std::uint8_t tone = byteAt(image, note + 1);
  const std::uint16_t length = wordAt(image, note + 2);
  const std::uint8_t pitch = static_cast<std::uint8_t>((tone >> 4) - 1);  // nibble 0 gives 255
  const std::uint8_t articulation = tone & 0x0F;
  const std::uint16_t noteTicks = length / 48;
  image.setU8(payload::field::octave, octave);
  image.setU8(payload::field::pitch, pitch);
  image.setU8(payload::field::articulation, articulation);
  image.setU16(payload::field::noteTicks, noteTicks);

  image.setU16(payload::field::tickCount, 0);
  image.setU16(payload::field::totalTicks, noteTicks);
  if (pitch >= 12) {  // a rest
    image.setU16(payload::field::soundTicks, noteTicks);
    ctx.pc.speakerOff();
    return;
  }
  ctx.pc.setToneFrequency(noteFrequency(image, octave, pitch));
  ctx.pc.speakerOn();
  const std::uint32_t tenths = tableEntry(image, payload::field::articulationTenths, articulation);
  image.setU16(payload::field::soundTicks, heldTo16Bits(noteTicks * tenths / 10));
}

}  // namespace intro::tune
