// intro: plays presentation shows made for a DOS PC with a VGA card and a PC speaker.
#include <CLI/CLI.hpp>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/command_line_errors.h"
#include "cli/commands.h"
#include "cli/help_text.h"
#include "cli/manual.h"
#include "cli/process_clock.h"
#include "cli/run_options.h"
#include "cli/standard_streams.h"
#include "files/interrupts.h"

namespace {

int runProgram(int argc, char** argv) {
  using namespace intro::cli;
  markMainStarted();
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
  HeadlessCommandOptions headless;
  addHeadlessOptions(app, headless);
  addForceOption(app, headless);
  LiveCommandOptions live;
  addLiveOptions(app, live);
  int exitCode = kExitOk;
  addRenderCommand(app, exitCode);
  addToolCommands(app, exitCode);
  addHelpCommand(app);
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; }))
    command->group("Commands");
  app.require_subcommand(0, 1);
  keepUnknownArguments(app);

  const std::vector<std::string> args(argv + 1, argv + argc);
  // Every mistake is named before any command runs.
  app.parse_complete_callback([&app, &args] { checkCommandLine(app, args); });
  // Out of memory is unwound to here, so that every output file on the way is removed.
  try {
    app.parse(argc, argv);
    if (!app.get_subcommands().empty()) return finishStandardStreams(exitCode);
    if (!generated.empty()) {
      std::cout << generate(generated, app);
      return finishStandardStreams(kExitOk);
    }
    if (version.version) {
      printVersion(version.verbose);
      return finishStandardStreams(kExitOk);
    }
    if (version.verbose) throw CommandLineError("--verbose goes with --version");
    if (headless.headless) {
      refuseGroup(app, "Live player", "is for the window; a --headless run has none");
      return finishStandardStreams(runHeadless(show, headless));
    }
    refuseGroup(app, "Headless run", "works only with --headless");
    return finishStandardStreams(runLive(show, live, headless.force));
  } catch (const CLI::CallForHelp& e) {
    return finishStandardStreams(app.exit(e));
  } catch (const CLI::CallForAllHelp& e) {
    return finishStandardStreams(app.exit(e));
  } catch (const CLI::ParseError& e) {
    reportError(describeParseError(app, args, e));
    return kExitBadInput;
  } catch (const CommandLineError& e) {
    reportError(e.what());
    return kExitBadInput;
  } catch (const std::bad_alloc&) {
    reportError("out of memory");
    return kExitBadInput;
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace intro::cli;
  openStandardDescriptors();
  // Ctrl+C, SIGTERM and SIGHUP are noted from here on (files/interrupts.h): whatever moment one
  // comes, a command stops at its next step and leaves nothing behind, or it has finished.
  const intro::files::InterruptGuard signals;
  const int exitCode = runProgram(argc, argv);
  // A failure after a signal (a write it cut short) is the signal's doing.
  return intro::files::interrupted() && exitCode == kExitBadInput ? kExitInterrupted : exitCode;
}
