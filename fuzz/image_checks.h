// Checks shared by the fuzz targets: what the show may never change in its payload image.
#pragma once

#include <string>

#include "payload/payload_image.h"

namespace intro::fuzz {

// The tables, the effect settings, the tune, the script, the font bank and the picture are only
// ever read while a show runs; the one exception is clearPicture, which zeroes the pixels at
// shut-down (pixelsMayBeCleared). Returns "" when they are as they were, else the first field
// that changed.
std::string readOnlyPartsChanged(const payload::PayloadImage& before,
                                 const payload::PayloadImage& after, bool pixelsMayBeCleared);

// Whether the script holds an "S" group command ("[S", taken round the end of scriptText too),
// the only commands that can keep a show from looking at its keyboard for long.
bool scriptCanPause(const payload::PayloadImage& image);

}  // namespace intro::fuzz
