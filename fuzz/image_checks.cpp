#include "fuzz/image_checks.h"

#include <algorithm>
#include <span>

namespace intro::fuzz {

namespace {

struct NamedField {
  const char* name;
  payload::DataField field;
};

// Fields of the data block that nothing in the player writes.
constexpr NamedField kReadOnlyFields[] = {
    {"semitoneRatio", payload::field::semitoneRatio},
    {"octaveBase", payload::field::octaveBase},
    {"articulationTenths", payload::field::articulationTenths},
    {"patternOffsets", payload::field::patternOffsets},
    {"the colour patterns", payload::field::ColourPatterns},
    {"fontPlaneOpen", payload::field::fontPlaneOpen},
    {"fontPlaneClose", payload::field::fontPlaneClose},
    {"the unread bytes at 0x61A0", payload::field::unused61A0},
    {"startEffect", payload::field::startEffect},
    {"entranceEffect", payload::field::entranceEffect},
    {"exitEffect", payload::field::exitEffect},
    {"the unread byte at 0x61A5", payload::field::unused61A5},
    {"tune", payload::field::tune},
    {"scriptText", payload::field::scriptText},
    {"fontHeights", payload::field::fontHeights},
    {"fontSources", payload::field::fontSources},
    {"moveWordsByStep", payload::field::moveWordsByStep},
    {"patternLengths", payload::field::patternLengths},
};

bool same(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

std::string readOnlyPartsChanged(const payload::PayloadImage& before,
                                 const payload::PayloadImage& after, bool pixelsMayBeCleared) {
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

bool scriptCanPause(const payload::PayloadImage& image) {
  const auto script = image.span(payload::field::scriptText);
  for (std::size_t i = 0; i < script.size(); ++i)
    if (script[i] == '[' && script[(i + 1) % script.size()] == 'S') return true;
  return false;
}

}  // namespace intro::fuzz
