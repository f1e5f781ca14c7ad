#include "cli/help_text.h"

#include <CLI/CLI.hpp>
#include <map>
#include <sstream>

#include "cli/run_options.h"

namespace intro::cli {

namespace {

constexpr std::size_t kHelpWidth = 100;  // columns of help text
constexpr std::size_t kNameWidth = 32;   // the column where descriptions start

// text wrapped at word boundaries into lines of up to `width` columns, every line but the first
// indented by `indent`.
std::string wrapped(const std::string& text, std::size_t indent, std::size_t width) {
  std::string out, line;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n" + std::string(indent, ' ');
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  return out + line;
}

// "  --scale N   Window size ..." with the description wrapped in its column.
std::string entry(const std::string& name, const std::string& description) {
  std::string out = "  " + name;
  if (out.size() >= kNameWidth)
    out += "\n" + std::string(kNameWidth, ' ');
  else
    out += std::string(kNameWidth - out.size(), ' ');
  return out + wrapped(description, kNameWidth, kHelpWidth - kNameWidth) + "\n";
}

std::map<const CLI::App*, CommandHelp>& registry() {
  static std::map<const CLI::App*, CommandHelp> commands;
  return commands;
}

// CLI11's own formatter with the type markers, requirement notes and defaults taken out of the
// option lines (the descriptions say what matters), our usage lines, and examples at the end.
class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter() {
    column_width(kNameWidth);
    label("Positionals", "Arguments");
  }

  std::string make_option(const CLI::Option* option, bool positional) const override {
    return entry(make_option_name(option, positional) + make_option_opts(option),
                 make_option_desc(option));
  }

  std::string make_subcommand(const CLI::App* command) const override {
    return entry(command->get_name(), command->get_description());
  }

  std::string make_description(const CLI::App* app) const override {
    std::string out;
    std::istringstream paragraphs(app->get_description());
    for (std::string paragraph; std::getline(paragraphs, paragraph);)
      out += wrapped(paragraph, 0, kHelpWidth) + "\n";
    return out.empty() ? out : out + "\n";
  }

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
      for (const auto& e : help.examples)
        out << "  " << e.command << "\n      " << wrapped(e.what, 6, kHelpWidth - 6) << "\n";
    }
    if (app->get_parent() == nullptr) {
      out << "\nExit codes:\n";
      for (const auto& e : exitCodes()) {
        const std::string code = std::to_string(e.code);
        out << "  " << code << std::string(5 - code.size(), ' ')
            << wrapped(e.meaning, 7, kHelpWidth - 7) << "\n";
      }
      out << "\n"
          << wrapped(
                 "`intro help COMMAND` (or `intro COMMAND --help`) shows one command's help; "
                 "`man intro-player` has all of it (the manual page is intro-player, since "
                 "`man intro` opens the system's introduction to its commands).",
                 0, kHelpWidth)
          << "\n";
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
       "show ended, or the show ended before a snapshot (--at, --refresh); what it showed is "
       "written"},
      {kExitDisplayLost,
       "the window's display went away while the show played (the X server stopped, or the "
       "connection was killed): one line on standard error says so"},
      {130,
       "a command that was writing files was interrupted (Ctrl+C, SIGTERM, SIGHUP); nothing "
       "was left behind"},
  };
  return codes;
}

std::shared_ptr<CLI::FormatterBase> makeHelpFormatter() {
  return std::make_shared<HelpFormatter>();
}

}  // namespace intro::cli
