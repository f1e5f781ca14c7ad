// `intro [SHOW]` in a build without SDL2: says what to use instead.
#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/run_options.h"

namespace intro::cli {

void addLiveOptions(CLI::App&) {}

int runLive(const ShowOptions&, bool) {
  reportError(
      "this build has no live player (it was built without SDL2); use `intro --headless` to run "
      "a show without a window or `intro render` to write it to files");
  return kExitBadInput;
}

}  // namespace intro::cli
