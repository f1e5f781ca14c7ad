// `intro check`: every way a payload is not well formed that shows without running it: settings
// and tables outside their limits, the tune's notes, the script's end marker and its commands'
// arguments, and the band and glyph limits that the script's commands lead to.
#pragma once

#include <string>
#include <vector>

#include "payload/payload_image.h"

namespace intro::tools {

struct Finding {
  std::string where;  // a field, a note, a colour or a script position
  std::string what;
};

std::vector<Finding> checkShow(const PayloadImage& image);

}  // namespace intro::tools
