// `intro render`: the offline renderer.
#include <CLI/CLI.hpp>

#include "cli/commands.h"

namespace intro::cli {

// Placeholder until the renderer is built.
void addRenderCommand(CLI::App&, int&) {}

}  // namespace intro::cli
