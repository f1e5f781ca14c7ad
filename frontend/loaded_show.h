// A show as the command line hands it to a front end: the payload, the text screen it starts
// from, its name for messages and, for a show description, the files it was built from.
#pragma once

#include <string>

#include "hw/start_screen.h"
#include "payload/payload_image.h"
#include "tools/show_builder.h"

namespace intro::frontend {

struct LoadedShow {
  PayloadImage image;
  hw::TextScreenBytes startScreen{};
  std::string name;             // the file name, or "built-in show"
  tools::BuildSources sources;  // for a show description: the files it was built from
};

}  // namespace intro::frontend
