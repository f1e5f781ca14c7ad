#include "description/field_table.h"

#include <array>

namespace intro::tools {

namespace {

using ET = ElementType;
using FK = FieldKind;

// The bytes of `tune` around the note count, which the player never reads.
constexpr DataField kTuneHead{0x650D, 20};
constexpr DataField kTuneGap{0x6523, 14};

constexpr std::array kFields = {
    NamedField{"ScrollBand", field::ScrollBand, ET::Bytes, FK::State},
    NamedField{"GlyphColumn", field::GlyphColumn, ET::Bytes, FK::Scratch},
    NamedField{"WorkBuffer", field::WorkBuffer, ET::Bytes, FK::Scratch},
    NamedField{"semitoneRatio", field::semitoneRatio, ET::U16, FK::Table},
    NamedField{"octaveBase", field::octaveBase, ET::U16, FK::Table},
    NamedField{"articulationTenths", field::articulationTenths, ET::U16, FK::Table},
    NamedField{"patternOffsets", field::patternOffsets, ET::U16, FK::Table},
    NamedField{"ColourPatterns", field::ColourPatterns, ET::Bytes, FK::Table},
    NamedField{"fontPlaneOpen", field::fontPlaneOpen, ET::U8, FK::Table},
    NamedField{"fontPlaneClose", field::fontPlaneClose, ET::U8, FK::Table},
    NamedField{"unused61A0", field::unused61A0, ET::U8, FK::NotRead},
    NamedField{"startEffect", field::startEffect, ET::U8, FK::Setting},
    NamedField{"entranceEffect", field::entranceEffect, ET::U8, FK::Setting},
    NamedField{"exitEffect", field::exitEffect, ET::U8, FK::Setting},
    NamedField{"unused61A5", field::unused61A5, ET::U8, FK::NotRead},
    NamedField{"cycleFirst", field::cycleFirst, ET::U8, FK::Setting},
    NamedField{"cycleLast", field::cycleLast, ET::U8, FK::Setting},
    NamedField{"cycleDelay", field::cycleDelay, ET::I8, FK::Setting},
    NamedField{"cycleMode", field::cycleMode, ET::U8, FK::Setting},
    NamedField{"cycleCounter", field::cycleCounter, ET::I8, FK::State},
    NamedField{"rgbScratch", field::rgbScratch, ET::U8, FK::Scratch},
    NamedField{"paletteWork", field::paletteWork, ET::Bytes, FK::State},
    NamedField{"savedTickVector", field::savedTickVector, ET::U16, FK::Scratch},
    NamedField{"musicOn", field::musicOn, ET::U8, FK::Setting},
    NamedField{"pitch", field::pitch, ET::U8, FK::Scratch},
    NamedField{"articulation", field::articulation, ET::U8, FK::Scratch},
    NamedField{"octave", field::octave, ET::U8, FK::Scratch},
    NamedField{"noteTicks", field::noteTicks, ET::U16, FK::Scratch},
    NamedField{"soundTicks", field::soundTicks, ET::U16, FK::State},
    NamedField{"totalTicks", field::totalTicks, ET::U16, FK::State},
    NamedField{"tickCount", field::tickCount, ET::U16, FK::State},
    NamedField{"noteIndex", field::noteIndex, ET::U16, FK::State},
    NamedField{"noteCount", field::noteCount, ET::U16, FK::Scratch},
    NamedField{"tuneHead", kTuneHead, ET::Bytes, FK::NotRead},
    NamedField{"tuneNoteCount", field::tuneNoteCount, ET::U16, FK::Setting},
    NamedField{"tuneGap", kTuneGap, ET::Bytes, FK::NotRead},
    NamedField{"tuneNotes", field::tuneNotes, ET::Bytes, FK::Setting},
    NamedField{"bandRow", field::bandRow, ET::U16, FK::Setting},
    NamedField{"bandTop", field::bandTop, ET::U16, FK::Setting},
    NamedField{"bandBottom", field::bandBottom, ET::U16, FK::Setting},
    NamedField{"bandLeft", field::bandLeft, ET::U16, FK::Setting},
    NamedField{"bandRight", field::bandRight, ET::U16, FK::Setting},
    NamedField{"bounceMode", field::bounceMode, ET::U8, FK::Setting},
    NamedField{"cellColours", field::cellColours, ET::Bytes, FK::Setting},
    NamedField{"scrollStep", field::scrollStep, ET::U16, FK::Setting},
    NamedField{"moveWords", field::moveWords, ET::U16, FK::Scratch},
    NamedField{"scrolledSinceGlyph", field::scrolledSinceGlyph, ET::U16, FK::State},
    NamedField{"glyphTop", field::glyphTop, ET::U16, FK::Scratch},
    NamedField{"fontNumber", field::fontNumber, ET::U8, FK::Setting},
    NamedField{"fontAddress", field::fontAddress, ET::U16, FK::Scratch},
    NamedField{"doubleHeight", field::doubleHeight, ET::U8, FK::Setting},
    NamedField{"glyphHeight", field::glyphHeight, ET::U16, FK::Scratch},
    NamedField{"maskColours", field::maskColours, ET::U16, FK::Setting},
    NamedField{"textPos", field::textPos, ET::U16, FK::State},
    NamedField{"scriptText", field::scriptText, ET::Bytes, FK::Setting},
    NamedField{"numberBuffer", field::numberBuffer, ET::U8, FK::Scratch},
    NamedField{"fontHeights", field::fontHeights, ET::U16, FK::Table},
    NamedField{"fontSources", field::fontSources, ET::U16, FK::Table},
    NamedField{"moveWordsByStep", field::moveWordsByStep, ET::U16, FK::Table},
    NamedField{"patternLengths", field::patternLengths, ET::U8, FK::Table},
};

constexpr bool coversDataBlock() {
  std::uint16_t expected = kDataOffsetBase;
  for (const NamedField& f : kFields) {
    if (f.field.offset != expected) return false;
    expected = f.field.end();
  }
  return imagePos(expected) == kDataBlockSize;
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

}  // namespace intro::tools
