// intro: plays presentation shows made for a DOS PC with a VGA card and a PC speaker.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line_errors.h"
#include "cli/commands.h"
#include "cli/help_text.h"
#include "cli/manual.h"
#include "cli/run_options.h"

int main(int argc, char** argv) {
  using namespace intro::cli;
  CLI::App app{
      "intro: plays a DOS presentation show (a 320x200 picture with cycling colours, a scrolling "
      "text band and a PC-speaker tune) as it looked and sounded on the PC it was made for.\n"
      "With no SHOW it plays the built-in show; any key ends a show.",
      "intro"};
  app.formatter(makeHelpFormatter());
  describeCommand(
      app,
      {"intro [SHOW] [OPTIONS]\nintro --headless [SHOW] [OPTIONS]\nintro COMMAND ...",
       {{"intro", "the built-in show in a window, with sound; any key ends it"},
        {"intro SHOW.EXE --fullscreen", "a show file in full screen"},
        {"intro --headless SHOW.EXE --key-at 20 --trace run.jsonl",
         "the show with no window, as fast as possible, every refresh written to run.jsonl"}}});
  VersionOptions version;
  addVersionOptions(app, version);
  // The build writes the man page and the completions with it (CMakeLists.txt); help hides it.
  std::string generated;
  app.add_option("--generate", generated)->check(CLI::IsMember(generatedKinds()))->group("");
  ShowOptions show;
  addShowOptions(app, show);
  addHeadlessOptions(app);
  addLiveOptions(app);
  int exitCode = kExitOk;
  addRenderCommand(app, exitCode);
  addToolCommands(app, exitCode);
  addHelpCommand(app);
  app.require_subcommand(0, 1);
  keepUnknownArguments(app);

  const std::vector<std::string> args(argv + 1, argv + argc);
  // Every mistake is named before any command runs.
  app.parse_complete_callback([&app, &args] { checkCommandLine(app, args); });
  try {
    app.parse(argc, argv);
    if (!app.get_subcommands().empty()) return exitCode;
    if (!generated.empty()) {
      std::cout << generate(generated, app);
      return kExitOk;
    }
    if (version.version) {
      printVersion(version.verbose);
      return kExitOk;
    }
    if (version.verbose) throw CommandLineError("--verbose goes with --version");
    if (headlessRequested()) {
      refuseGroup(app, "Live player", "is for the window; a --headless run has none");
      return runHeadless(show);
    }
    refuseGroup(app, "Headless run", "works only with --headless");
    return runLive(show);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    reportError(describeParseError(app, args, e));
    return kExitBadInput;
  } catch (const CommandLineError& e) {
    reportError(e.what());
    return kExitBadInput;
  }
}
