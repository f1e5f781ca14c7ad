// The man page and the bash, zsh and fish completions, written from the command line's own
// definitions (options, descriptions, value names, usage lines and examples), so that a new
// option appears in all of them. The build writes them with the hidden `intro --generate KIND`.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace intro::cli {

// The kinds `--generate` writes: man, bash, zsh, fish.
const std::vector<std::string>& generatedKinds();
// The text of one kind, for the program whose command line is app.
std::string generate(const std::string& kind, const CLI::App& app);

std::string manPage(const CLI::App& app);
std::string bashCompletion(const CLI::App& app);
std::string zshCompletion(const CLI::App& app);
std::string fishCompletion(const CLI::App& app);

// What the shells offer for an option's value, from its value name: the words of "auto|gpu|cpu",
// file names for FILE, OUT, SHOW, DIR and the like, nothing for numbers and sizes.
enum class ValueKind { None, Words, Files };
ValueKind valueKind(const std::string& valueName);
std::vector<std::string> valueWords(const std::string& valueName);

// The commands, the options and the positionals help shows, in the order they were defined.
std::vector<const CLI::App*> visibleCommands(const CLI::App& app);
std::vector<const CLI::Option*> visibleOptions(const CLI::App& command);
std::vector<const CLI::Option*> positionals(const CLI::App& command);

}  // namespace intro::cli
