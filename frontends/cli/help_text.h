// How the program's help reads: a usage line and examples for each command, value names instead
// of the option parser's type markers, the exit codes. The man page and the shell completions
// are written from the same definitions (cli/manual).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
class FormatterBase;
}  // namespace CLI

namespace intro::cli {

struct Example {
  std::string command;  // as typed, from "intro"
  std::string what;     // what it does, one short sentence
};

struct CommandHelp {
  std::string usage;              // from "intro", e.g. "intro extract [SHOW] DIR"
  std::vector<Example> examples;  // two or three
};

// Gives a command (or the program itself) its usage line and examples.
void describeCommand(CLI::App& command, CommandHelp help);
// What describeCommand gave; an empty usage when nothing was given.
const CommandHelp& commandHelp(const CLI::App& command);

// "intro" or "intro render".
std::string commandPath(const CLI::App& command);

// The name of an option's value as help shows it ("SECONDS", "N", "WxH"); empty for a flag.
std::string valueName(const CLI::Option& option);

struct ExitCode {
  int code;
  const char* meaning;
};
const std::vector<ExitCode>& exitCodes();

// The help formatter every command uses.
std::shared_ptr<CLI::FormatterBase> makeHelpFormatter();

// Options without a group are left out of help, the man page and the completions.
bool isHidden(const CLI::Option& option);

}  // namespace intro::cli
