#include "description/show_description.h"

#include <vector>

#include "description/field_table.h"
#include "effects/effect_tables.h"

namespace intro::description {

std::span<const ByteArea> byteAreas() {
  static const std::vector<ByteArea> areas = [] {
    std::vector<ByteArea> a;
    for (const NamedField& f : namedFields())
      a.push_back({std::string(f.name), f.field.pos(), f.field.size});
    a.push_back({"FontBank", payload::kFontBankStart, payload::kFontBankSize});
    a.push_back({"picturePalette", payload::kPictureBlockStart, payload::kPicturePaletteSize});
    a.push_back({"picturePixels", payload::kPictureBlockStart + payload::kPicturePixelsOffset,
                 payload::kFrameBytes});
    return a;
  }();
  return areas;
}

std::optional<ByteArea> findByteArea(std::string_view name) {
  for (const ByteArea& a : byteAreas())
    if (a.name == name) return a;
  return std::nullopt;
}

namespace {

constexpr std::string_view kOutside = "outside the table";

template <typename Table>
bool inTable(const Table& table, std::uint8_t setting) {
  const int n = effects::settingNumber(setting);
  return n >= 0 && n < static_cast<int>(table.size());
}

}  // namespace

std::string startEffectWords(std::uint8_t setting) {
  return std::string(
      inTable(effects::kStartEffects, setting) ? effects::startEffectFor(setting).words : kOutside);
}

std::string entranceWords(std::uint8_t setting) {
  if (!inTable(effects::kPictureTransitions, setting)) return std::string(kOutside);
  const effects::PictureTransition& t = effects::pictureTransitionFor(setting);
  return t.mayBeEntrance() ? std::string(t.entrance)
                           : "no entrance (as the exit: " + std::string(t.exit) + ")";
}

std::string exitWords(std::uint8_t setting) {
  return std::string(inTable(effects::kPictureTransitions, setting)
                         ? effects::pictureTransitionFor(setting).exit
                         : kOutside);
}

}  // namespace intro::description
