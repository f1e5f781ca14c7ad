// `intro help [COMMAND]`: the program's help, or one command's.
#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/command_line_errors.h"
#include "cli/commands.h"
#include "cli/help_text.h"
#include "text/nearest_name.h"

namespace intro::cli {

void addHelpCommand(CLI::App& app) {
  static std::string topic;
  auto* help = app.add_subcommand("help", "The program's help, or the help of one command");
  help->add_option("COMMAND", topic, "The command to explain (without it, the whole program)");
  describeCommand(*help, {"intro help [COMMAND]",
                          {{"intro help", "what the program does, its options and commands"},
                           {"intro help render", "the options of `intro render`, with examples"}}});
  help->callback([&app, help] {
    // Through the formatter: App::help() would give the help of the command in use, `help`.
    auto show = [](const CLI::App& command) {
      std::cout << command.get_formatter()->make_help(&command, command.get_name(),
                                                      CLI::AppFormatMode::Normal);
    };
    if (topic.empty()) return show(app);
    for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; }))
      if (command->get_name() == topic) return show(*command);
    std::vector<std::string> names;
    for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; }))
      names.push_back(command->get_name());
    const std::string near = text::nearestName(topic, names);
    throw CommandLineError("help: no command " + topic +
                           (near.empty() ? "" : "; did you mean " + near + "?") + " (see " +
                           commandPath(*help) + " --help)");
  });
}

}  // namespace intro::cli
