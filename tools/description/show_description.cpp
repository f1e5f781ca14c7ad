#include "description/show_description.h"

#include <vector>

#include "description/field_table.h"

namespace intro::tools {

std::span<const ByteArea> byteAreas() {
  static const std::vector<ByteArea> areas = [] {
    std::vector<ByteArea> a;
    for (const NamedField& f : namedFields())
      a.push_back({std::string(f.name), f.field.pos(), f.field.size});
    a.push_back({"FontBank", kFontBankStart, kFontBankSize});
    a.push_back({"picturePalette", kPictureBlockStart, kPicturePaletteSize});
    a.push_back({"picturePixels", kPictureBlockStart + kPicturePixelsOffset, kFrameBytes});
    return a;
  }();
  return areas;
}

std::optional<ByteArea> findByteArea(std::string_view name) {
  for (const ByteArea& a : byteAreas())
    if (a.name == name) return a;
  return std::nullopt;
}

std::string_view startEffectName(int index) {
  static constexpr std::string_view kNames[] = {"none", "text colours fade to black",
                                                "characters slide out to the right",
                                                "characters slide out to the left"};
  return index >= 0 && index < 4 ? kNames[index] : "outside the table";
}

std::string_view pictureTransitionName(int index) {
  static constexpr std::string_view kNames[] = {"at once",
                                                "rows from the bottom up",
                                                "rows from the top down",
                                                "columns from the right",
                                                "columns from the left",
                                                "rows from the edges to the middle",
                                                "rows from the middle to the edges",
                                                "columns from the edges to the middle",
                                                "columns from the middle to the edges",
                                                "fade in from black",
                                                "fade to black with the show running"};
  return index >= 0 && index < 11 ? kNames[index] : "outside the table";
}

}  // namespace intro::tools
