// The program's commands: each adds its options to the command line, turns them into the plain
// options of the front end or tool it drives and maps what that gives back to an exit code.
// main() only parses and dispatches.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace intro::cli {

struct ShowOptions;

// `intro --headless [SHOW]`: runs the show on the virtual PC with no window (cli/headless_command).
struct HeadlessCommandOptions {
  bool headless = false;
  std::string tracePath;
  std::int64_t maxRefreshes = 0;
  bool bench = false;
  bool force = false;  // --force, shared with the live player's --screenshot-at
};
void addHeadlessOptions(CLI::App& app, HeadlessCommandOptions& options);
// --force: the player's output files (--trace, --screenshot-at) may replace existing ones.
void addForceOption(CLI::App& app, HeadlessCommandOptions& options);
int runHeadless(const ShowOptions& show, const HeadlessCommandOptions& options);

// `intro [SHOW]`: the live player in a window (cli/live_command, live/).
struct LiveCommandOptions {
  int scale = 0;  // 0: the largest that fits
  bool fullScreen = false;
  bool noAspectRatio = false;
  bool filtering = false;
  bool noVsync = false;
  std::string drawing = "auto";
  bool mute = false;
  int volume_percent = 50;
  std::string speakerFilter = "cone";
  std::vector<std::pair<double, std::string>> screenshotAt;
  std::string screenshotSize = "show";  // F12: show or window
  bool watch = false;
  bool fromDesktop = false;  // refusals are shown in a message box too (cli/desktop_launch)
  bool noRemember = false;
  CLI::Option* keyAt = nullptr;         // the shared --key-at, to see whether it was given
  CLI::Option* volumeGiven = nullptr;   // to see whether --volume was given
  CLI::Option* drawingGiven = nullptr;  // and --drawing
};
void addLiveOptions(CLI::App& app, LiveCommandOptions& options);
// replaceFiles: --force, the screenshots may replace files that exist.
int runLive(const ShowOptions& show, const LiveCommandOptions& options, bool replaceFiles);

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
