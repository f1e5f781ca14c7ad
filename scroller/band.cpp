#include "scroller/band.h"

namespace intro::scroller {

// Placeholders until the band is built: a frame's work and its retrace wait.
void bandStep(ShowContext&) {}
void bounceStep(ShowContext&) {}
void composeBand(ShowContext& ctx) {
  ctx.pc.spendBandFrameWork();
  ctx.pc.waitRetrace();
}
bool isMasked(const ShowContext&, std::uint8_t) { return false; }

}  // namespace intro::scroller
