// The tune player: notes on the PC speaker, driven by the BIOS timer tick.
#pragma once

#include "driver/show_context.h"

namespace intro::tune {

void loadTuneLength(ShowContext& ctx);
// The timer-tick handler.
void timerTick(ShowContext& ctx);
void nextNote(ShowContext& ctx);

}  // namespace intro::tune
