#include "cli/manual.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "cli/help_text.h"

namespace intro::cli {

const std::vector<std::string>& generatedKinds() {
  static const std::vector<std::string> kinds{"man", "bash", "zsh", "fish"};
  return kinds;
}

std::string generate(const std::string& kind, const CLI::App& app) {
  if (kind == "man") return manPage(app);
  if (kind == "bash") return bashCompletion(app);
  if (kind == "zsh") return zshCompletion(app);
  return fishCompletion(app);
}

ValueKind valueKind(const std::string& name) {
  if (name.empty()) return ValueKind::None;
  if (name.find('|') != std::string::npos) return ValueKind::Words;
  for (const char* number : {"N", "SECONDS", "PERCENT", "WxH"})
    if (name == number) return ValueKind::None;
  return ValueKind::Files;
}

std::vector<std::string> valueWords(const std::string& name) {
  std::vector<std::string> words;
  std::string word;
  for (char c : name + "|") {
    if (c == '|') {
      words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

std::vector<const CLI::App*> visibleCommands(const CLI::App& app) {
  return app.get_subcommands([](const CLI::App* c) { return !c->get_group().empty(); });
}

std::vector<const CLI::Option*> visibleOptions(const CLI::App& command) {
  std::vector<const CLI::Option*> options = command.get_options(
      [](const CLI::Option* o) { return !isHidden(*o) && !o->get_positional(); });
  // Grouped as help shows them: by group, in the order the groups first appear.
  std::vector<std::string> groups;
  for (const CLI::Option* o : options)
    if (std::find(groups.begin(), groups.end(), o->get_group()) == groups.end())
      groups.push_back(o->get_group());
  auto rank = [&](const CLI::Option* o) {
    return std::find(groups.begin(), groups.end(), o->get_group()) - groups.begin();
  };
  std::stable_sort(options.begin(), options.end(),
                   [&](const CLI::Option* a, const CLI::Option* b) { return rank(a) < rank(b); });
  return options;
}

std::vector<const CLI::Option*> positionals(const CLI::App& command) {
  return command.get_options([](const CLI::Option* o) { return o->get_positional(); });
}

}  // namespace intro::cli
