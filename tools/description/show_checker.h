// `intro check`: every way a payload is not well formed that shows without running it: settings
// and tables outside their limits, the tune's notes, the script's end marker and its commands'
// arguments, and the band and glyph limits that the script's commands lead to.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "payload/payload_image.h"

namespace intro::description {

struct Finding {
  std::string where;  // a field, a note, a colour or a script position
  std::string what;
  static constexpr std::size_t kNoScriptPos = static_cast<std::size_t>(-1);
  std::size_t scriptPos =
      kNoScriptPos;  // the script byte where the command that leads to it starts
  // Without a script position: the settings of a show description that lead to it, the most
  // telling first ("scrollStep"; "tune" for a note, "picture" for a palette colour).
  std::vector<std::string> settings;
  int tuneNote = -1;  // the tune's note it is about, from 0
};

std::vector<Finding> checkShow(const payload::PayloadImage& image);

}  // namespace intro::description
