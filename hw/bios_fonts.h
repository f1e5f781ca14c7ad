// The video BIOS's three built-in character fonts, 256 glyphs each in code page 437 order, one byte
// per row from the top, bit 7 the leftmost pixel. They are made at build time from the console
// fonts of the operating system (see fonts/).
#pragma once

#include <cstdint>
#include <span>

namespace intro::hw {

std::span<const std::uint8_t> biosFont8x8();   // 2,048 bytes
std::span<const std::uint8_t> biosFont8x14();  // 3,584 bytes
std::span<const std::uint8_t> biosFont8x16();  // 4,096 bytes

}  // namespace intro::hw
