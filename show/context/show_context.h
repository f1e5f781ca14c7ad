// What every part of the show works on: the payload image and the virtual PC.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "hw/virtual_pc.h"
#include "payload/payload_image.h"

namespace intro::context {

// What a front end may want to hear of the show beyond what the virtual PC produces. The show
// only reports to it and never asks it anything.
class ShowObserver {
 public:
  virtual ~ShowObserver() = default;
  // The script reader has met the end marker: the whole script has been shown once more.
  virtual void scriptEnded() {}
  // The script reader has read a command ("Tf", "M") and its arguments (a byte argument cut to
  // its low 8 bits) and carries it out next.
  virtual void commandRead(std::string_view /*name*/,
                           std::span<const std::uint16_t> /*arguments*/) {}
};

struct ShowContext {
  payload::PayloadImage& image;
  hw::VirtualPC& pc;
  ShowObserver* observer = nullptr;  // none: nobody listens
};

// An entry of the show's dispatch tables: an operation without arguments or result.
using ShowOperation = void (*)(ShowContext&);

}  // namespace intro::context
