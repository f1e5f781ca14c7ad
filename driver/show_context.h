// What every part of the show works on: the payload image and the virtual PC.
#pragma once

#include <cstdint>

#include "hw/virtual_pc.h"
#include "payload/payload_image.h"

namespace intro {

struct ShowContext {
  PayloadImage& image;
  hw::VirtualPC& pc;
  // How often the script reader has met the end marker; front ends read it (a keystroke after
  // the whole script has been shown once, progress lines). The show itself never reads it.
  std::uint64_t scriptEndsMet = 0;
};

// An entry of the show's dispatch tables: an operation without arguments or result.
using ShowOperation = void (*)(ShowContext&);

}  // namespace intro
