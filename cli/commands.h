// The program's commands. Each lives beside the front end it drives and adds itself to the
// command line here; main() only parses and dispatches.
#pragma once

namespace CLI {
class App;
}

namespace intro::cli {

struct ShowOptions;

// `intro --headless [SHOW]`: runs the show on the virtual PC with no window (cli/headless_command).
void addHeadlessOptions(CLI::App& app);
bool headlessRequested();
// --force: the player's output files (--trace, --screenshot-at) may replace existing ones.
void addForceOption(CLI::App& app);
bool outputsMayBeReplaced();
int runHeadless(const ShowOptions& show);

// `intro [SHOW]`: the live player in a window (live/).
void addLiveOptions(CLI::App& app);
int runLive(const ShowOptions& show);

// `intro render ...` (render/).
void addRenderCommand(CLI::App& app, int& exitCode);

// `intro info|check|extract|build ...` (tools/).
void addToolCommands(CLI::App& app, int& exitCode);

// `intro help [COMMAND]` (cli/help_command).
void addHelpCommand(CLI::App& app);

// `intro --version [--verbose]` (cli/version_command).
struct VersionOptions {
  bool version = false;
  bool verbose = false;
};
void addVersionOptions(CLI::App& app, VersionOptions& options);
void printVersion(bool verbose);

}  // namespace intro::cli
