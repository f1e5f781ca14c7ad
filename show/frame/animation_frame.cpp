#include "frame/animation_frame.h"

#include "palette/cycler.h"
#include "scroller/band.h"

namespace intro::frame {

void runFrame(context::ShowContext& ctx) {
  palette::cycleStep(ctx);
  scroller::bandStep(ctx);
  scroller::bounceStep(ctx);
  scroller::composeBand(ctx);
}

}  // namespace intro::frame
