#include "scroller/glyphs.h"

namespace intro::scroller {

// Placeholders until the glyph renderer is built.
void initFont(ShowContext&) {}
void applyPattern(ShowContext&, std::uint16_t) {}
void renderGlyph(ShowContext&, std::uint8_t) {}

}  // namespace intro::scroller
