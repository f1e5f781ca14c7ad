// `intro [SHOW]`: the live player.
#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/run_options.h"

namespace intro::cli {

// Placeholder until the live player is built.
void addLiveOptions(CLI::App&) {}

int runLive(const ShowOptions&) {
  reportError("this build has no window yet; use `intro --headless` or `intro render`");
  return kExitBadInput;
}

}  // namespace intro::cli
