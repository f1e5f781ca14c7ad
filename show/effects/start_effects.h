// The start effects, played on the text screen before the show switches to graphics.
#pragma once

#include "context/show_context.h"

namespace intro::effects {

void noStartEffect(context::ShowContext& ctx);         // 0: nothing
void fadeTextToBlack(context::ShowContext& ctx);       // 1: 64 fade steps over all 256 colours
void slideCharactersRight(context::ShowContext& ctx);  // 2: character shapes slide right, 8 steps
void slideCharactersLeft(context::ShowContext& ctx);   // 3: character shapes slide left, 8 steps

}  // namespace intro::effects
