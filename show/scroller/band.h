// The scroll band: its step, its bounce and its composition over the picture.
#pragma once

#include <cstdint>

#include "context/show_context.h"

namespace intro::scroller {

void bandStep(context::ShowContext& ctx);
void bounceStep(context::ShowContext& ctx);
void composeBand(context::ShowContext& ctx);
bool isMasked(const context::ShowContext& ctx, std::uint8_t colour);

}  // namespace intro::scroller
