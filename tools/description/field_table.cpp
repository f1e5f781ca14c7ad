#include "description/field_table.h"

#include <array>

namespace intro::description {

namespace {

using ET = ElementType;
using FK = FieldKind;

// The bytes of `tune` around the note count, which the player never reads.
constexpr payload::DataField kTuneHead{0x650D, 20};
constexpr payload::DataField kTuneGap{0x6523, 14};

constexpr std::array kFields = {
    NamedField{"ScrollBand", payload::field::ScrollBand, ET::Bytes, FK::State},
    NamedField{"GlyphColumn", payload::field::GlyphColumn, ET::Bytes, FK::Scratch},
    NamedField{"WorkBuffer", payload::field::WorkBuffer, ET::Bytes, FK::Scratch},
    NamedField{"semitoneRatio", payload::field::semitoneRatio, ET::U16, FK::Table},
    NamedField{"octaveBase", payload::field::octaveBase, ET::U16, FK::Table},
    NamedField{"articulationTenths", payload::field::articulationTenths, ET::U16, FK::Table},
    NamedField{"patternOffsets", payload::field::patternOffsets, ET::U16, FK::Table},
    NamedField{"ColourPatterns", payload::field::ColourPatterns, ET::Bytes, FK::Table},
    NamedField{"fontPlaneOpen", payload::field::fontPlaneOpen, ET::U8, FK::Table},
    NamedField{"fontPlaneClose", payload::field::fontPlaneClose, ET::U8, FK::Table},
    NamedField{"unused61A0", payload::field::unused61A0, ET::U8, FK::NotRead},
    NamedField{"startEffect", payload::field::startEffect, ET::U8, FK::Setting},
    NamedField{"entranceEffect", payload::field::entranceEffect, ET::U8, FK::Setting},
    NamedField{"exitEffect", payload::field::exitEffect, ET::U8, FK::Setting},
    NamedField{"unused61A5", payload::field::unused61A5, ET::U8, FK::NotRead},
    NamedField{"cycleFirst", payload::field::cycleFirst, ET::U8, FK::Setting},
    NamedField{"cycleLast", payload::field::cycleLast, ET::U8, FK::Setting},
    NamedField{"cycleDelay", payload::field::cycleDelay, ET::I8, FK::Setting},
    NamedField{"cycleMode", payload::field::cycleMode, ET::U8, FK::Setting},
    NamedField{"cycleCounter", payload::field::cycleCounter, ET::I8, FK::State},
    NamedField{"rgbScratch", payload::field::rgbScratch, ET::U8, FK::Scratch},
    NamedField{"paletteWork", payload::field::paletteWork, ET::Bytes, FK::State},
    NamedField{"savedTickVector", payload::field::savedTickVector, ET::U16, FK::Scratch},
    NamedField{"musicOn", payload::field::musicOn, ET::U8, FK::Setting},
    NamedField{"pitch", payload::field::pitch, ET::U8, FK::Scratch},
    NamedField{"articulation", payload::field::articulation, ET::U8, FK::Scratch},
    NamedField{"octave", payload::field::octave, ET::U8, FK::Scratch},
    NamedField{"noteTicks", payload::field::noteTicks, ET::U16, FK::Scratch},
    NamedField{"soundTicks", payload::field::soundTicks, ET::U16, FK::State},
    NamedField{"totalTicks", payload::field::totalTicks, ET::U16, FK::State},
    NamedField{"tickCount", payload::field::tickCount, ET::U16, FK::State},
    NamedField{"noteIndex", payload::field::noteIndex, ET::U16, FK::State},
    NamedField{"noteCount", payload::field::noteCount, ET::U16, FK::Scratch},
    NamedField{"tuneHead", kTuneHead, ET::Bytes, FK::NotRead},
    NamedField{"tuneNoteCount", payload::field::tuneNoteCount, ET::U16, FK::Setting},
    NamedField{"tuneGap", kTuneGap, ET::Bytes, FK::NotRead},
    NamedField{"tuneNotes", payload::field::tuneNotes, ET::Bytes, FK::Setting},
    NamedField{"bandRow", payload::field::bandRow, ET::U16, FK::Setting},
    NamedField{"bandTop", payload::field::bandTop, ET::U16, FK::Setting},
    NamedField{"bandBottom", payload::field::bandBottom, ET::U16, FK::Setting},
    NamedField{"bandLeft", payload::field::bandLeft, ET::U16, FK::Setting},
    NamedField{"bandRight", payload::field::bandRight, ET::U16, FK::Setting},
    NamedField{"bounceMode", payload::field::bounceMode, ET::U8, FK::Setting},
    NamedField{"cellColours", payload::field::cellColours, ET::Bytes, FK::Setting},
    NamedField{"scrollStep", payload::field::scrollStep, ET::U16, FK::Setting},
    NamedField{"moveWords", payload::field::moveWords, ET::U16, FK::Scratch},
    NamedField{"scrolledSinceGlyph", payload::field::scrolledSinceGlyph, ET::U16, FK::State},
    NamedField{"glyphTop", payload::field::glyphTop, ET::U16, FK::Scratch},
    NamedField{"fontNumber", payload::field::fontNumber, ET::U8, FK::Setting},
    NamedField{"fontAddress", payload::field::fontAddress, ET::U16, FK::Scratch},
    NamedField{"doubleHeight", payload::field::doubleHeight, ET::U8, FK::Setting},
    NamedField{"glyphHeight", payload::field::glyphHeight, ET::U16, FK::Scratch},
    NamedField{"maskColours", payload::field::maskColours, ET::U16, FK::Setting},
    NamedField{"textPos", payload::field::textPos, ET::U16, FK::State},
    NamedField{"scriptText", payload::field::scriptText, ET::Bytes, FK::Setting},
    NamedField{"numberBuffer", payload::field::numberBuffer, ET::U8, FK::Scratch},
    NamedField{"fontHeights", payload::field::fontHeights, ET::U16, FK::Table},
    NamedField{"fontSources", payload::field::fontSources, ET::U16, FK::Table},
    NamedField{"moveWordsByStep", payload::field::moveWordsByStep, ET::U16, FK::Table},
    NamedField{"patternLengths", payload::field::patternLengths, ET::U8, FK::Table},
};

constexpr bool coversDataBlock() {
  std::uint16_t expected = payload::kDataOffsetBase;
  for (const NamedField& f : kFields) {
    if (f.field.offset != expected) return false;
    expected = f.field.end();
  }
  return payload::imagePos(expected) == payload::kDataBlockSize;
}
static_assert(coversDataBlock(), "the named fields must cover the data block without gaps");

}  // namespace

std::span<const NamedField> namedFields() { return kFields; }

std::optional<NamedField> findNamedField(std::string_view name) {
  for (const NamedField& f : kFields)
    if (f.name == name) return f;
  return std::nullopt;
}

std::string_view kindName(FieldKind kind) {
  switch (kind) {
    case FK::Setting:
      return "setting";
    case FK::Table:
      return "table";
    case FK::State:
      return "state";
    case FK::Scratch:
      return "scratch";
    case FK::NotRead:
      return "not read";
  }
  return "?";
}

}  // namespace intro::description
