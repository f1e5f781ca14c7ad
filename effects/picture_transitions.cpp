#include "effects/picture_transitions.h"

namespace intro::effects {

// Placeholders until the transitions are built: every transition copies the picture at once.
void transitionAtOnce(ShowContext& ctx) { ctx.pc.copyToFrame(0, ctx.image.picturePixels()); }
void wipeBottomUp(ShowContext& ctx) { transitionAtOnce(ctx); }
void wipeTopDown(ShowContext& ctx) { transitionAtOnce(ctx); }
void wipeRightToLeft(ShowContext& ctx) { transitionAtOnce(ctx); }
void wipeLeftToRight(ShowContext& ctx) { transitionAtOnce(ctx); }
void wipeRowsEdgesToMiddle(ShowContext& ctx) { transitionAtOnce(ctx); }
void wipeRowsMiddleToEdges(ShowContext& ctx) { transitionAtOnce(ctx); }
void wipeColumnsEdgesToMiddle(ShowContext& ctx) { transitionAtOnce(ctx); }
void wipeColumnsMiddleToEdges(ShowContext& ctx) { transitionAtOnce(ctx); }
void fadeInFromBlack(ShowContext& ctx) { transitionAtOnce(ctx); }
void fadeOutWhileAnimating(ShowContext&) {}
void fadeInStep(ShowContext&) {}
void fadeOutStep(ShowContext&) {}

}  // namespace intro::effects
