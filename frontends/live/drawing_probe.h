// Which way the live window draws when the person leaves it to the player: through SDL's renderer
// where it runs on a real graphics processor, otherwise by scaling on the CPU.
#pragma once

#include "live/window_view.h"

namespace intro::live {

// Finds out in a child process, so that a software rasteriser (Mesa's llvmpipe, as under Xvfb)
// and its worker threads, loaded by the question alone, never stay in the player. Call before
// SDL's video subsystem is started in this process.
DrawingPath probeDrawingPath();

}  // namespace intro::live
