// A show as the command line names it: a payload image, a DOS program file that ends with one, or
// a show description (a text file whose name ends in ".txt"), which is built in memory from the
// files it names, found beside it.
#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "description/show_builder.h"
#include "payload/payload_image.h"

namespace intro::description {

bool isShowDescriptionName(const std::filesystem::path& path);

struct ShowSource {
  payload::PayloadImage image;
  std::string name;              // the file name, for messages and the start screen
  bool fromDescription = false;  // built from a description
  BuildSources sources;          // what the build read (descriptions only)
};

// The show at `path`, or one line that says what is wrong (naming the file, or the description's
// file and line). With `read`, what the build of a description read, also when it failed (the
// files to watch for a mend).
std::variant<ShowSource, std::string> loadShowSource(const std::string& path,
                                                     BuildSources* read = nullptr);

}  // namespace intro::description
