#include "fuzz/image_checks.h"

#include <algorithm>
#include <span>

namespace intro::fuzz {

namespace {

struct NamedField {
  const char* name;
  DataField field;
};

// Fields of the data block that nothing in the player writes.
constexpr NamedField kReadOnlyFields[] = {
    {"semitoneRatio", field::semitoneRatio},
    {"octaveBase", field::octaveBase},
    {"articulationTenths", field::articulationTenths},
    {"patternOffsets", field::patternOffsets},
    {"the colour patterns", field::ColourPatterns},
    {"fontPlaneOpen", field::fontPlaneOpen},
    {"fontPlaneClose", field::fontPlaneClose},
    {"the unread bytes at 0x61A0", field::unused61A0},
    {"startEffect", field::startEffect},
    {"entranceEffect", field::entranceEffect},
    {"exitEffect", field::exitEffect},
    {"the unread byte at 0x61A5", field::unused61A5},
    {"tune", field::tune},
    {"scriptText", field::scriptText},
    {"fontHeights", field::fontHeights},
    {"fontSources", field::fontSources},
    {"moveWordsByStep", field::moveWordsByStep},
    {"patternLengths", field::patternLengths},
};

bool same(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

std::string readOnlyPartsChanged(const PayloadImage& before, const PayloadImage& after,
                                 bool pixelsMayBeCleared) {
  for (const NamedField& f : kReadOnlyFields)
    if (!same(before.span(f.field), after.span(f.field)))
      return std::string(f.name) + " was written";
  if (!same(before.fontBank(), after.fontBank())) return "the font bank was written";
  if (!same(before.picturePalette(), after.picturePalette())) return "picturePalette was written";
  const auto pixels = after.picturePixels();
  const bool cleared = std::all_of(pixels.begin(), pixels.end(), [](auto p) { return p == 0; });
  if (!same(before.picturePixels(), pixels) && !(pixelsMayBeCleared && cleared))
    return "picturePixels were written";
  return {};
}

bool scriptCanPause(const PayloadImage& image) {
  const auto script = image.span(field::scriptText);
  for (std::size_t i = 0; i < script.size(); ++i)
    if (script[i] == '[' && script[(i + 1) % script.size()] == 'S') return true;
  return false;
}

}  // namespace intro::fuzz
