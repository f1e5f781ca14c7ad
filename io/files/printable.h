// File names and other outside text made fit for one line of a message or of a written file.
#pragma once

#include <string>
#include <string_view>

namespace intro::files {

// The text with every control byte (0-31, 127, and the C1 controls U+0080-U+009F in UTF-8)
// written as \xHH, so that it stays on one line and sends nothing to a terminal but characters.
std::string printable(std::string_view text);

}  // namespace intro::files
