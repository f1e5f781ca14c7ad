// The show's entry point: start-up, the main loop and shut-down.
#pragma once

#include "context/show_context.h"

namespace intro::driver {

// Runs the whole show on ctx.pc, from the start effect to exitProgram(0).
void runIntro(context::ShowContext& ctx);

// All 256 DAC colours from picturePalette.
void setPicturePalette(context::ShowContext& ctx);

// Zeroes picturePixels unless index (the signed exit effect) selects the transition that
// animates (10), which draws no picture pixels. The start effects and transitions it dispatches
// to are the tables of effects/effect_tables.h.
void clearPicture(context::ShowContext& ctx, int index);

}  // namespace intro::driver
