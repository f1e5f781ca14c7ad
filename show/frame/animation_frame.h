// One animation frame of the main loop, also run between the fade steps of exit transition 10.
#pragma once

#include "context/show_context.h"

namespace intro::frame {

// cycleStep, bandStep, bounceStep, composeBand.
void runFrame(context::ShowContext& ctx);

}  // namespace intro::frame
