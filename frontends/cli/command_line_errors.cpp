#include "cli/command_line_errors.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <map>

#include "cli/help_text.h"
#include "text/nearest_name.h"

namespace intro::cli {

using text::nearestName;

namespace {

std::map<const CLI::Option*, std::string>& neededNames() {
  static std::map<const CLI::Option*, std::string> names;
  return names;
}

// The command the line chose: the subcommand, or the program itself.
CLI::App& chosenCommand(CLI::App& app) {
  auto chosen = app.get_subcommands();
  return chosen.empty() ? app : *chosen.front();
}

std::string seeHelp(const CLI::App& command) {
  return " (see " + commandPath(command) + " --help)";
}

std::string firstUsageLine(const CLI::App& command) {
  const std::string& usage = commandHelp(command).usage;
  return usage.empty() ? commandPath(command) + " [OPTIONS]" : usage.substr(0, usage.find('\n'));
}

std::vector<std::string> optionNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* o : command.get_options()) {
    if (isHidden(*o) || o->get_positional()) continue;
    for (const auto& n : o->get_lnames()) names.push_back("--" + n);
    for (const auto& n : o->get_snames()) names.push_back("-" + n);
  }
  return names;
}

std::vector<CLI::App*> allCommands(CLI::App& app) {
  return app.get_subcommands([](CLI::App*) { return true; });
}

std::vector<std::string> commandNames(CLI::App& app) {
  std::vector<std::string> names;
  for (CLI::App* c : allCommands(app)) names.push_back(c->get_name());
  return names;
}

bool looksLikeOption(const std::string& arg) {
  if (arg.size() < 2 || arg[0] != '-') return false;
  return !(std::isdigit(static_cast<unsigned char>(arg[1])) || arg[1] == '.');  // -1, -.5
}

// The option-like argument no command knew, named with what it may have meant.
std::string unknownOption(CLI::App& app, CLI::App& command, std::string arg) {
  arg = arg.substr(0, arg.find('='));
  if (auto near = nearestName(arg, optionNames(command)); !near.empty())
    return "unknown option " + arg + "; did you mean " + near + "?" + seeHelp(command);
  // An option of another command, or of the player when a command was chosen.
  std::vector<CLI::App*> others = allCommands(app);
  others.insert(others.begin(), &app);
  for (CLI::App* other : others) {
    if (other == &command) continue;
    const auto names = optionNames(*other);
    if (std::find(names.begin(), names.end(), arg) != names.end())
      return arg + " is not an option of " + commandPath(command) + " but of " +
             commandPath(*other) + ": " + firstUsageLine(*other);
  }
  return "unknown option " + arg + seeHelp(command);
}

// The shell's quoting, for a command line shown back to the user.
std::string quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "0123456789-_./=:,+@%") == std::string::npos)
    return arg;
  std::string out = "'";
  for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

void keepUnknownArguments(CLI::App& app) {
  app.allow_extras();
  for (CLI::App* command : allCommands(app)) command->allow_extras();
}

void checkCommandLine(CLI::App& app, const std::vector<std::string>& args) {
  CLI::App& command = chosenCommand(app);
  std::string unknownCommand;
  // `intro rendr ...`: a mistyped command is taken as the show's file name.
  if (&command == &app) {
    const CLI::Option* show = app.get_option_no_throw("SHOW");
    if (show && show->count() > 0) {
      const std::string& name = show->results().front();
      std::error_code ec;
      if (!std::filesystem::exists(name, ec)) {
        if (auto near = nearestName(name, commandNames(app)); !near.empty())
          throw CommandLineError(name + ": no such command or show file; did you mean " + near +
                                 "?" + seeHelp(app));
        // A word with no dot and no folder names a command rather than a file: `intro lint`
        // (after "--", a file: `intro -- lint`).
        const bool afterMark = std::find(args.begin(), args.end(), "--") != args.end();
        unknownCommand = name.find_first_of("./") == std::string::npos && !afterMark ? name : "";
      }
    }
  }
  std::vector<std::string> unknown = command.remaining();
  if (&command != &app)
    for (const auto& arg : app.remaining()) unknown.push_back(arg);
  // "--" ends the options: what follows is SHOW or a folder even where it starts with "-" (the
  // parser keeps the mark itself among the arguments it did not take).
  std::vector<std::string> afterMark;
  if (const auto mark = std::find(unknown.begin(), unknown.end(), "--"); mark != unknown.end()) {
    afterMark.assign(mark + 1, unknown.end());
    unknown.erase(mark, unknown.end());
  }
  // `intro show.bin rendr`: a mistyped command after the show.
  if (&command == &app)
    for (const auto& arg : unknown)
      if (!looksLikeOption(arg)) {
        if (auto near = nearestName(arg, commandNames(app)); !near.empty())
          throw CommandLineError(arg + ": no such command; did you mean " + near +
                                 "? (a command comes first: intro " + near + " [SHOW] ...)");
        break;
      }
  for (const auto& arg : unknown)
    if (looksLikeOption(arg)) throw CommandLineError(unknownOption(app, command, arg));
  if (!unknownCommand.empty()) {
    const auto names = commandNames(app);
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i)
      list += (i ? (i + 1 == names.size() ? " and " : ", ") : "") + names[i];
    throw CommandLineError(unknownCommand + ": no such command or show file; the commands are " +
                           list + seeHelp(app));
  }
  unknown.insert(unknown.end(), afterMark.begin(), afterMark.end());
  if (!unknown.empty())
    throw CommandLineError("\"" + unknown.front() +
                           "\" was not expected: " + firstUsageLine(command) + seeHelp(command));
  // An empty value names nothing: `--trace ''` is no trace file, `intro info ''` no show.
  for (const CLI::App* part : {&app, &command})
    for (const CLI::Option* o : part->get_options())
      for (const std::string& value : o->results())
        if (value.empty())
          throw CommandLineError(o->get_name() + " is given an empty value, which names nothing" +
                                 seeHelp(command));
  // `intro show.exe check`: the player's SHOW and options before a command.
  if (&command != &app) {
    bool before = false;
    for (const CLI::Option* o : app.get_options())
      if (o->count() > 0 && o->get_name() != "--help") before = true;
    if (before) {
      std::string fixed = "intro " + command.get_name();
      bool moved = false;
      for (const auto& arg : args) {
        if (!moved && arg == command.get_name()) {
          moved = true;
          continue;
        }
        fixed += " " + quoted(arg);
      }
      throw CommandLineError("the command comes first, then SHOW and options: " + fixed);
    }
  }
}

std::string describeParseError(CLI::App& app, const std::vector<std::string>& args,
                               const CLI::ParseError& error) {
  try {
    checkCommandLine(app, args);  // a typo explains the rest
  } catch (const CommandLineError& e) {
    return e.what();
  }
  CLI::App& command = chosenCommand(app);
  std::string what = error.what();
  if (dynamic_cast<const CLI::RequiredError*>(&error)) {
    for (const CLI::Option* o : command.get_options()) {
      if (!o->get_required() || o->count() > 0) continue;
      auto named = neededNames().find(o);
      const std::string needs =
          named != neededNames().end() ? named->second : o->get_name() + " " + valueName(*o);
      return (&command == &app ? std::string("intro") : command.get_name()) + " needs " + needs +
             ": " + firstUsageLine(command) + seeHelp(command);
    }
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
    // "--key-at: 1 required FLOAT missing" names the value it wants.
    const std::string name = what.substr(0, what.find(':'));
    const CLI::Option* option = command.get_option_no_throw(name);
    if (!option) option = app.get_option_no_throw(name);
    if (option && what.find(" missing") != std::string::npos)
      return name + (option->get_type_size_max() > 1 ? " needs values: " : " needs a value: ") +
             name + " " + valueName(*option) + seeHelp(command);
  }
  if (dynamic_cast<const CLI::ValidationError*>(&error)) {
    // "--scale: takes a whole number ..." reads "--scale takes a whole number ...".
    if (auto at = what.find(": takes "); at != std::string::npos) what.erase(at, 1);
  }
  if (dynamic_cast<const CLI::ExcludesError*>(&error)) {
    if (auto at = what.find(" excludes "); at != std::string::npos)
      what = what.substr(0, at) + " and " + what.substr(at + 10) + " cannot go together";
  }
  return what + seeHelp(command);
}

void refuseGroup(const CLI::App& command, const std::string& group, const std::string& why) {
  for (const CLI::Option* o : command.get_options())
    if (o->get_group() == group && o->count() > 0)
      throw CommandLineError(o->get_name() + " " + why);
}

void neededAs(CLI::Option* option, std::string what) { neededNames()[option] = std::move(what); }

}  // namespace intro::cli
