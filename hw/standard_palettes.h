// The DAC contents that the video BIOS loads when it sets a mode.
#pragma once

#include <array>
#include <cstdint>

namespace intro::hw {

using DacColours = std::array<std::uint8_t, 768>;

// Mode 13h: the sixteen EGA colours, sixteen greys, nine blocks of 24 hues, eight black entries.
const DacColours& mode13Palette();
// Mode 3: the 64 colours of the EGA's rgbRGB bits in entries 0 to 63, the rest black.
const DacColours& textModePalette();
// The DAC entry that each of the 16 text attributes' colours shows through the attribute
// controller in mode 3: 0 to 5, 20, 7, 56 to 63.
const std::array<std::uint8_t, 16>& textAttributeToDac();

}  // namespace intro::hw
