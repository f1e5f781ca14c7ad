// The scroll band: its step, its bounce and its composition over the picture.
#pragma once

#include <cstdint>

#include "context/show_context.h"

namespace intro::scroller {

void bandStep(ShowContext& ctx);
void bounceStep(ShowContext& ctx);
void composeBand(ShowContext& ctx);
bool isMasked(const ShowContext& ctx, std::uint8_t colour);

}  // namespace intro::scroller
