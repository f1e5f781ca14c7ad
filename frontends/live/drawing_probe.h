// Which way the live window draws when the person leaves it to the player: through SDL's renderer
// where it runs on a real graphics processor, otherwise by scaling on the CPU.
#pragma once

#include <string>

#include "live/window_view.h"

struct SDL_Renderer;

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

// What rasterises for SDL's renderer when it is not a graphics processor ("SDL's software
// renderer", "OpenGL in software (llvmpipe)"); empty when it is one. For OpenGL the renderer's
// context must be current (as it is after drawing with it).
std::string softwareRasteriserOf(SDL_Renderer* renderer);

}  // namespace intro::live
