// The show description: the text file from which `intro build` makes a payload and which
// `intro extract` writes. One setting a line, "#" starts a comment:
//
//   picture = picture.png        an indexed 320x200 PNG (or any PNG of at most 256 colours)
//   script = script.txt          the script (see script_file.h)
//   tune = tune.mml              the tune (see mml_tune.h)
//   bankFont 0 = font.png        bank font 0 to 4 as a sheet of 16 x 16 glyphs, 8 pixels wide
//   slot 3 = first 16, last 31, delay 2, mode up [, counter 0]     a palette-cycling slot
//   bandRow = 80                 any field of the data block by its name, one value per element
//                                (one value alone sets every element)
//   bytes WorkBuffer+16 = 01 02  bytes of a field, or of FontBank, picturePalette or
//                                picturePixels, from a byte offset: for what the rest cannot say
//
// Files are named relative to the description. Everything not given keeps its neutral value
// (makeNeutralPayload: nothing switched on), and a bank font sheet is the font of its number at
// the sheet's height; the settings are applied in this order: fields and slots, files, bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "payload/payload_image.h"

namespace intro::description {

// A region of the payload that "bytes" lines may name.
struct ByteArea {
  std::string name;
  std::size_t start = 0;  // image position
  std::size_t size = 0;
};
std::optional<ByteArea> findByteArea(std::string_view name);
// Every area, in image order, covering the whole payload.
std::span<const ByteArea> byteAreas();

// What an effect setting does, in the words of the player's tables (effects/effect_tables.h), for
// comments and for `info`.
std::string startEffectWords(std::uint8_t setting);
std::string entranceWords(std::uint8_t setting);
std::string exitWords(std::uint8_t setting);

}  // namespace intro::description
