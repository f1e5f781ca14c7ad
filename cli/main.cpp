// intro: plays presentation shows made for a DOS PC with a VGA card and a PC speaker.
#include <CLI/CLI.hpp>
#include <string>

#include "cli/commands.h"
#include "cli/run_options.h"

int main(int argc, char** argv) {
  using namespace intro::cli;
  CLI::App app{
      "intro: plays a DOS presentation show (a 320x200 picture with cycling colours, a scrolling "
      "text band and a PC-speaker tune) as it looked and sounded on the PC it was made for.\n"
      "With no SHOW it plays the built-in show; any key ends a show."};
  app.set_version_flag("--version", "intro 0.1");
  ShowOptions show;
  addShowOptions(app, show);
  addHeadlessOptions(app);
  addLiveOptions(app);
  int exitCode = kExitOk;
  addRenderCommand(app, exitCode);
  addToolCommands(app, exitCode);
  app.require_subcommand(0, 1);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // One line, like every other refusal; --help says more.
    reportError(std::string(e.what()) + " (see intro --help)");
    return kExitBadInput;
  }
  if (!app.get_subcommands().empty()) return exitCode;
  return headlessRequested() ? runHeadless(show) : runLive(show);
}
