// `intro info|check|extract|build`: the show tools.
#include <CLI/CLI.hpp>

#include "cli/commands.h"

namespace intro::cli {

// Placeholder until the show tools are built.
void addToolCommands(CLI::App&, int&) {}

}  // namespace intro::cli
