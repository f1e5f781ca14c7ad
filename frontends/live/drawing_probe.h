// Which way the live window draws when the person leaves it to the player: through SDL's renderer
// where it runs on a real graphics processor, otherwise by scaling on the CPU.
#pragma once

#include "live/window_view.h"

namespace intro::live {

// Finds out in a child process, so that a software rasteriser (Mesa's llvmpipe, as under Xvfb)
// and its worker threads, loaded by the question alone, never stay in the player. Call before
// SDL's video subsystem is started in this process.
DrawingPath probeDrawingPath();

// The answer remembered for this display (drawing_memory.h), at once: finding out takes longer
// than opening the window (loading a software rasteriser alone takes some 70 ms). The question
// is asked again every time, by a process of its own that the player does not wait for, and its
// answer is remembered for the next start; until there is one, the CPU draws. Where no cache
// folder is known, probeDrawingPath answers. Call before SDL's video subsystem is started.
DrawingPath automaticDrawingPath();

}  // namespace intro::live
