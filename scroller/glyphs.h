// Fonts, colour patterns and glyph rendering for the scroll text.
#pragma once

#include <cstdint>

#include "driver/show_context.h"

namespace intro::scroller {

void initFont(ShowContext& ctx);
void applyPattern(ShowContext& ctx, std::uint16_t pattern);
void renderGlyph(ShowContext& ctx, std::uint8_t ch);

}  // namespace intro::scroller
