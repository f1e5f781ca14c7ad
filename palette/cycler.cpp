#include "palette/cycler.h"

namespace intro::palette {

// Placeholder until the cycler is built: the retrace wait only.
void cycleStep(ShowContext& ctx) { ctx.pc.waitRetrace(); }
void rotateUp(ShowContext&, int) {}
void rotateDown(ShowContext&, int) {}

}  // namespace intro::palette
