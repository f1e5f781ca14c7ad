// The palette cycler: sixteen slots that each rotate a range of DAC colours by one place.
#pragma once

#include "driver/show_context.h"

namespace intro::palette {

// One cycler frame: a wait for the vertical retrace, then every slot that is due rotates.
void cycleStep(ShowContext& ctx);
void rotateUp(ShowContext& ctx, int slot);
void rotateDown(ShowContext& ctx, int slot);

}  // namespace intro::palette
