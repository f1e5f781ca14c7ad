#include "cli/help_text.h"

#include <CLI/CLI.hpp>
#include <map>
#include <sstream>

#include "cli/run_options.h"

namespace intro::cli {

namespace {

std::map<const CLI::App*, CommandHelp>& registry() {
  static std::map<const CLI::App*, CommandHelp> commands;
  return commands;
}

// CLI11's own formatter with the type markers, requirement notes and defaults taken out of the
// option lines (the descriptions say what matters), our usage lines, and examples at the end.
class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter() { column_width(32); }

  std::string make_option_opts(const CLI::Option* option) const override {
    const std::string name = valueName(*option);
    return name.empty() || option->get_positional() ? std::string() : " " + name;
  }

  std::string make_usage(const CLI::App* app, std::string name) const override {
    const auto& help = commandHelp(*app);
    if (help.usage.empty()) return CLI::Formatter::make_usage(app, std::move(name));
    // Further usage lines stand under the first.
    std::string usage = "Usage: ";
    for (char c : help.usage) usage += c == '\n' ? std::string("\n       ") : std::string(1, c);
    return usage + "\n";
  }

  std::string make_footer(const CLI::App* app) const override {
    std::ostringstream out;
    const auto& help = commandHelp(*app);
    if (!help.examples.empty()) {
      out << "\nExamples:\n";
      for (const auto& e : help.examples) out << "  " << e.command << "\n      " << e.what << "\n";
    }
    if (app->get_parent() == nullptr) {
      out << "\nExit codes:\n";
      for (const auto& e : exitCodes()) {
        const std::string code = std::to_string(e.code);
        out << "  " << code << std::string(5 - code.size(), ' ') << e.meaning << "\n";
      }
      out << "\n`intro help COMMAND` (or `intro COMMAND --help`) shows one command's help; "
             "`man 6 intro` has all of it.\n";
    }
    const std::string footer = CLI::Formatter::make_footer(app);
    if (!footer.empty()) out << "\n" << footer;
    return out.str();
  }
};

}  // namespace

void describeCommand(CLI::App& command, CommandHelp help) {
  registry()[&command] = std::move(help);
}

const CommandHelp& commandHelp(const CLI::App& command) {
  static const CommandHelp none;
  auto found = registry().find(&command);
  return found == registry().end() ? none : found->second;
}

std::string commandPath(const CLI::App& command) {
  if (command.get_parent() == nullptr) return "intro";
  return commandPath(*command.get_parent()) + " " + command.get_name();
}

std::string valueName(const CLI::Option& option) {
  if (!option.get_option_text().empty()) return option.get_option_text();
  if (option.get_type_name().empty()) return "";  // a flag
  return option.get_positional() ? option.get_name() : "VALUE";
}

bool isHidden(const CLI::Option& option) { return option.get_group().empty(); }

const std::vector<ExitCode>& exitCodes() {
  static const std::vector<ExitCode> codes{
      {kExitOk,
       "the show ran and ended (also when the window was closed early); a command did "
       "what it was asked"},
      {kExitFindings, "`intro check` found something wrong in the show"},
      {kExitBadInput,
       "a bad file or option: one line on standard error says which and why; "
       "nothing was played or written"},
      {kExitRunLimit,
       "a run was stopped by its limit (--max-refreshes, --duration) before the "
       "show ended"},
      {130, "a render was interrupted; nothing was left behind"},
  };
  return codes;
}

std::shared_ptr<CLI::FormatterBase> makeHelpFormatter() {
  return std::make_shared<HelpFormatter>();
}

}  // namespace intro::cli
