// The eleven picture transitions that bring the picture in and take it away, and the fade steps.
#pragma once

#include "driver/show_context.h"

namespace intro::effects {

void transitionAtOnce(ShowContext& ctx);          // 0: blanked copy
void wipeBottomUp(ShowContext& ctx);              // 1
void wipeTopDown(ShowContext& ctx);               // 2
void wipeRightToLeft(ShowContext& ctx);           // 3
void wipeLeftToRight(ShowContext& ctx);           // 4
void wipeRowsEdgesToMiddle(ShowContext& ctx);     // 5
void wipeRowsMiddleToEdges(ShowContext& ctx);     // 6
void wipeColumnsEdgesToMiddle(ShowContext& ctx);  // 7
void wipeColumnsMiddleToEdges(ShowContext& ctx);  // 8
void fadeInFromBlack(ShowContext& ctx);           // 9
void fadeOutWhileAnimating(ShowContext& ctx);     // 10

// One step of the fade in (towards picturePalette) and of the fade out (towards black).
void fadeInStep(ShowContext& ctx);
void fadeOutStep(ShowContext& ctx);

}  // namespace intro::effects
