// The palette cycler: sixteen slots that each rotate a range of DAC colours by one place, every
// slot at its own pace and in its own direction. It keeps no palette of its own: each rotation
// moves the colours as the DAC holds them, one colour at a time.
#pragma once

#include "context/show_context.h"

namespace intro::palette {

// One cycler frame: a wait for the vertical retrace, then every slot that is due rotates, slots
// 0 to 15 in order, on the live DAC.
void cycleStep(context::ShowContext& ctx);

// One rotation of a slot's colour range (cycleFirst up to cycleLast, counting modulo 256):
// rotateUp moves every colour one number up and cycleLast's colour to cycleFirst, rotateDown the
// other way round. Slot numbers wrap modulo 16, like every index into the slot fields.
void rotateUp(context::ShowContext& ctx, int slot);
void rotateDown(context::ShowContext& ctx, int slot);

}  // namespace intro::palette
