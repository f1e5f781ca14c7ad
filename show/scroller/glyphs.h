// Fonts, colour patterns and glyph rendering for the scroll text.
#pragma once

#include <cstdint>

#include "context/show_context.h"
#include "hw/virtual_pc.h"

namespace intro::scroller {

// Selects the current font from fontNumber and doubleHeight: glyphHeight, fontAddress, the
// default glyphTop, and moveWords for the current scrollStep.
void initFont(context::ShowContext& ctx);
// cellColours from the colour list through colour pattern `pattern`.
void applyPattern(context::ShowContext& ctx, std::uint16_t pattern);
// Draws character ch of the current font through the colour cell into the GlyphColumn.
void renderGlyph(context::ShowContext& ctx, std::uint8_t ch);

// fontAddress as initFont stores it. A ROM font's is its real-mode address; a bank font's has
// segment 0 (no BIOS font lies there) and its byte position in the FontBank as offset, since the
// player keeps its own data outside the real-mode address space.
hw::FarAddress currentFontAddress(const context::ShowContext& ctx);
bool isBankFontAddress(hw::FarAddress a);

}  // namespace intro::scroller
