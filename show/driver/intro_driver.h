// The show's entry point: start-up, the main loop and shut-down.
#pragma once

#include <array>

#include "context/show_context.h"

namespace intro {

// Runs the whole show on ctx.pc, from the start effect to exitProgram(0).
void runIntro(ShowContext& ctx);

// All 256 DAC colours from picturePalette.
void setPicturePalette(ShowContext& ctx);

// Zeroes picturePixels unless index (the signed exit effect) is 10.
void clearPicture(ShowContext& ctx, int index);

// The dispatch tables, indexed by the signed setting bytes.
extern const std::array<ShowOperation, 4> kStartEffect;
extern const std::array<ShowOperation, 11> kPictureTransition;

// The table entry that a setting byte selects. Values outside the table select entry 0 (no start
// effect, the instant picture transition): the original would have jumped through whatever
// followed its table, which no show can rely on.
ShowOperation startEffectFor(std::uint8_t setting);
ShowOperation pictureTransitionFor(std::uint8_t setting);

}  // namespace intro
