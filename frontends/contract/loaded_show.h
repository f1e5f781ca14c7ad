// A show as the command line hands it to a front end: the payload, the text screen it starts
// from and its name for messages.
#pragma once

#include <string>

#include "hw/start_screen.h"
#include "payload/payload_image.h"

namespace intro::contract {

struct LoadedShow {
  payload::PayloadImage image;
  hw::TextScreenBytes startScreen{};
  std::string name;  // the file name, or "built-in show"
};

}  // namespace intro::contract
