// The eleven picture transitions that bring the picture in and take it away, and the fade steps.
//
// Transitions 0 to 9 copy picturePixels into the frame buffer (at the exit the driver has zeroed
// the picture first, so they wipe the screen to colour 0); transition 10 fades the DAC to black
// while animation frames run. None of them uses a timer: the wipes and fades are paced by their
// retrace waits alone.
#pragma once

#include "context/show_context.h"

namespace intro::effects {

void transitionAtOnce(context::ShowContext& ctx);          // 0: blanked copy
void wipeBottomUp(context::ShowContext& ctx);              // 1: row 199 - k
void wipeTopDown(context::ShowContext& ctx);               // 2: row k
void wipeRightToLeft(context::ShowContext& ctx);           // 3: column 319 - k
void wipeLeftToRight(context::ShowContext& ctx);           // 4: column k
void wipeRowsEdgesToMiddle(context::ShowContext& ctx);     // 5: rows k, 199 - k
void wipeRowsMiddleToEdges(context::ShowContext& ctx);     // 6: rows 99 - k, 100 + k
void wipeColumnsEdgesToMiddle(context::ShowContext& ctx);  // 7: columns k, 319 - k
void wipeColumnsMiddleToEdges(context::ShowContext& ctx);  // 8: columns 159 - k, 160 + k
void fadeInFromBlack(context::ShowContext& ctx);           // 9: black-out, copy, 64 fade-in steps
void fadeOutWhileAnimating(context::ShowContext& ctx);  // 10: 64 fade-out steps, 63 frames between

// One step of the fade in and of the fade out. Each reads the DAC afresh into paletteWork, moves
// every component one unit towards picturePalette (fade in) or towards 0 (fade out), waits for
// the retrace (twice for the fade in, once for the fade out) and loads paletteWork back.
void fadeInStep(context::ShowContext& ctx);
void fadeOutStep(context::ShowContext& ctx);

}  // namespace intro::effects
