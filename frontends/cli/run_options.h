// Options shared by every command that plays a show (live, headless, render), and loading what
// they name.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "contract/loaded_show.h"
#include "contract/outcome.h"
#include "description/show_builder.h"
#include "files/interrupts.h"

namespace CLI {
class App;
}

namespace intro::cli {

// Exit codes of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFindings = 1;     // `check` found something wrong
inline constexpr int kExitBadInput = 2;     // a bad file or option; nothing was played
inline constexpr int kExitRunLimit = 3;     // a run was stopped by --max-refreshes or --duration
inline constexpr int kExitDisplayLost = 4;  // the window's display went away while it played
inline constexpr int kExitInterrupted = files::kExitInterrupted;  // 130: Ctrl+C and the like

struct ShowOptions {
  std::string showPath;               // empty: the built-in show
  std::vector<double> keyAt_s{10.0};  // virtual times of keystrokes
  std::string textScreenPath;         // empty: a DOS prompt
  std::vector<double> pauseAt_s;      // virtual times of presses of the Pause key
  std::vector<double> resumeAt_s;     // virtual times of keys that end a pause
  std::vector<double> holdAt_s;       // holds of the whole player, on the output's timeline
  std::vector<double> releaseAt_s;    // their ends
};

// Adds SHOW, --key-at, --pause-at, --resume-at, --hold-at, --release-at and --text-screen to a
// command.
void addShowOptions(CLI::App& app, ShowOptions& options);

using contract::LoadedShow;

// Loads the show and the start screen, or says in one line which file is wrong and how. With
// buildFault, a show description that is there but does not build is no refusal: its fault goes
// to *buildFault and the show is a stand-in that shows nothing (a black picture), for --watch to
// replace once it builds.
std::variant<LoadedShow, std::string> readShow(const ShowOptions& options,
                                               description::BuildSources* sources = nullptr,
                                               std::string* buildFault = nullptr);

// readShow that prints its line on standard error (reportError) and returns nothing on failure.
std::optional<LoadedShow> loadShow(const ShowOptions& options,
                                   description::BuildSources* sources = nullptr);

// The exit code of a front end's outcome, after its message (if any) went to standard error.
int finish(const contract::Outcome& outcome);

// Prints "intro: <what>" on standard error, as one line: control bytes that file names brought
// into it are written as \xHH.
void reportError(const std::string& what);

}  // namespace intro::cli
