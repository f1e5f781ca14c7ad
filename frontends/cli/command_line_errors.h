// What the program says when its command line is wrong: one line that names the mistake, offers
// the nearest command or option for a typo, and points to the help of the command in use.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
class ParseError;
}  // namespace CLI

namespace intro::cli {

// A command line the program refuses; what() is the one line (without "intro: ").
class CommandLineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every command keeps the arguments it does not know, so that checkCommandLine can name them.
void keepUnknownArguments(CLI::App& app);

// Throws CommandLineError for a mistyped command, an unknown option, an argument too many, or
// SHOW or an option of the player given before a command. args are the arguments after the
// program's name. Runs once the command line is parsed, before any command.
void checkCommandLine(CLI::App& app, const std::vector<std::string>& args);

// The one line for an error of the option parser.
std::string describeParseError(CLI::App& app, const std::vector<std::string>& args,
                               const CLI::ParseError& error);

// Refuses the options of `group` given to `command`: "--trace works only with --headless".
void refuseGroup(const CLI::App& command, const std::string& group, const std::string& why);

// What a required option or positional stands for, for "extract needs a folder: ...".
void neededAs(CLI::Option* option, std::string what);

}  // namespace intro::cli
