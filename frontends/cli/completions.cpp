// `intro --generate bash|zsh|fish`: shell completions for the commands, the options and their
// values (the words of a choice, file names where a file is named).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <sstream>

#include "cli/help_text.h"
#include "cli/manual.h"

namespace intro::cli {

namespace {

std::vector<std::string> namesOf(const CLI::Option& o) {
  std::vector<std::string> names;
  for (const auto& n : o.get_snames()) names.push_back("-" + n);
  for (const auto& n : o.get_lnames()) names.push_back("--" + n);
  return names;
}

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// In single quotes for the shell.
std::string singleQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The first sentence of a description, short enough for a completion menu.
std::string summary(const std::string& description) {
  std::string s = description.substr(0, std::min(description.find(". "), description.find("; ")));
  if (std::count(s.begin(), s.end(), '(') > std::count(s.begin(), s.end(), ')'))
    s = s.substr(0, s.rfind(" ("));  // a remark cut in half
  if (s.size() > 70) s = s.substr(0, s.rfind(' ', 66)) + "...";
  return s;
}

std::vector<std::string> commandNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* c : visibleCommands(app)) names.push_back(c->get_name());
  return names;
}

// The bash words of one command: every option, and the cases for the values options take.
void bashCommand(std::ostringstream& out, const CLI::App& app, const CLI::App& command,
                 const std::string& label) {
  std::vector<std::string> options;
  std::ostringstream values;
  for (const CLI::Option* o : visibleOptions(command)) {
    const auto names = namesOf(*o);
    options.insert(options.end(), names.begin(), names.end());
    std::string value = valueName(*o);
    if (value.empty()) continue;
    value = value.substr(value.rfind(' ') + 1);  // "SECONDS FILE": the last is the one to offer
    const std::string pattern = [&] {
      std::string p;
      for (const auto& n : names) p += (p.empty() ? "" : "|") + n;
      return p;
    }();
    switch (valueKind(value)) {
      case ValueKind::Words:
        values << "        " << pattern << ") COMPREPLY=($(compgen -W '"
               << joined(valueWords(value)) << "' -- \"$cur\")); return ;;\n";
        break;
      case ValueKind::Files:
        values << "        " << pattern << ") COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n";
        break;
      case ValueKind::None:
        values << "        " << pattern << ") return ;;\n";
        break;
    }
  }
  out << "    " << label << ")\n      case $prev in\n" << values.str() << "      esac\n";
  out << "      opts='" << joined(options) << "'\n";
  const bool first = &command == &app;
  out << "      words_here='" << (first ? joined(commandNames(app)) : "") << "'\n";
  // help COMMAND names a command; every other positional is a file or folder.
  for (const CLI::Option* p : positionals(command))
    if (p->get_name() == "COMMAND")
      out << "      words_here='" << joined(commandNames(app)) << "'; files=0\n";
  out << "      ;;\n";
}

}  // namespace

std::string bashCompletion(const CLI::App& app) {
  std::ostringstream out;
  out << "# bash completion for intro, written by `intro --generate bash` from its command line.\n"
         "_intro() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  local command='' opts='' words_here='' files=1 i\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    case ${COMP_WORDS[i]} in\n"
         "      "
      <<
      [&] {
        std::string p;
        for (const auto& n : commandNames(app)) p += (p.empty() ? "" : "|") + n;
        return p;
      }()
      << ") command=${COMP_WORDS[i]}; break ;;\n"
         "    esac\n"
         "  done\n"
         "  COMPREPLY=()\n"
         "  case $command in\n";
  bashCommand(out, app, app, "''");
  for (const CLI::App* c : visibleCommands(app)) bashCommand(out, app, *c, c->get_name());
  out << "  esac\n"
         "  if [[ $cur == -* ]]; then\n"
         "    COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\"))\n"
         "    return\n"
         "  fi\n"
         "  COMPREPLY=($(compgen -W \"$words_here\" -- \"$cur\"))\n"
         "  if [[ $files == 1 ]]; then COMPREPLY+=($(compgen -f -- \"$cur\")); fi\n"
         "}\n"
         "complete -o filenames -F _intro intro\n";
  return out.str();
}

namespace {

// One _arguments entry per option name: '--scale[Window size]:N: '.
std::string zshEntries(const CLI::App& app, const CLI::App& command) {
  std::string entries;
  auto escaped = [](std::string text) {
    std::string out;
    for (char c : text) {
      if (c == '[' || c == ']' || c == ':' || c == '\\') out += '\\';
      out += c;
    }
    return out;
  };
  for (const CLI::Option* o : visibleOptions(command)) {
    std::string actions;
    std::istringstream values(valueName(*o));
    for (std::string value; values >> value;) {
      actions += ":" + escaped(value) + ":";
      switch (valueKind(value)) {
        case ValueKind::Words:
          actions += "(" + joined(valueWords(value)) + ")";
          break;
        case ValueKind::Files:
          actions += "_files";
          break;
        case ValueKind::None:
          actions += " ";
          break;
      }
    }
    for (const auto& n : namesOf(*o))
      entries +=
          "    " +
          singleQuoted("*" + n + "[" + escaped(summary(o->get_description())) + "]" + actions) +
          " \\\n";
  }
  for (const CLI::Option* p : positionals(command)) {
    if (p->get_name() == "COMMAND")
      entries += "    " + singleQuoted("1:command:(" + joined(commandNames(app)) + ")") + " \\\n";
    else if (&command != &app)
      entries += "    " + singleQuoted("*:" + escaped(p->get_name()) + ":_files") + " \\\n";
  }
  return entries;
}

}  // namespace

std::string zshCompletion(const CLI::App& app) {
  std::ostringstream out;
  out << "#compdef intro\n"
         "# zsh completion for intro, written by `intro --generate zsh` from its command line.\n"
         "_intro() {\n"
         "  local state line\n"
         "  local -a commands\n"
         "  commands=(\n";
  for (const CLI::App* c : visibleCommands(app))
    out << "    " << singleQuoted(c->get_name() + ":" + summary(c->get_description())) << "\n";
  out << "  )\n"
         "  if (( CURRENT > 2 )) && (( ${commands[(I)${words[2]}:*]} )); then\n"
         "    local command=${words[2]}\n"
         "    shift words\n"
         "    (( CURRENT-- ))\n"
         "    case $command in\n";
  for (const CLI::App* c : visibleCommands(app))
    out << "      " << c->get_name() << ")\n        _arguments -s : \\\n"
        << zshEntries(app, *c) << "          && return ;;\n";
  out << "    esac\n"
         "    return 1\n"
         "  fi\n"
         "  _arguments -s : \\\n"
      << zshEntries(app, app)
      << "    '1: :->first' && return\n"
         "  if [[ $state == first ]]; then\n"
         "    _describe -t commands command commands\n"
         "    _files\n"
         "  fi\n"
         "}\n"
         "_intro \"$@\"\n";
  return out.str();
}

std::string fishCompletion(const CLI::App& app) {
  std::ostringstream out;
  out << "# fish completion for intro, written by `intro --generate fish` from its command line.\n";
  const std::string commands = joined(commandNames(app));
  auto writeOptions = [&](const CLI::App& command, const std::string& condition) {
    for (const CLI::Option* o : visibleOptions(command)) {
      out << "complete -c intro -n " << singleQuoted(condition);
      for (const auto& n : o->get_snames()) out << " -s " << n;
      for (const auto& n : o->get_lnames()) out << " -l " << n;
      const std::string value = valueName(*o);
      const std::string last = value.substr(value.rfind(' ') + 1);
      switch (valueKind(last)) {
        case ValueKind::Words:
          out << " -x -a " << singleQuoted(joined(valueWords(last)));
          break;
        case ValueKind::Files:
          out << " -r -F";
          break;
        case ValueKind::None:
          if (!value.empty()) out << " -x";
          break;
      }
      out << " -d " << singleQuoted(summary(o->get_description())) << "\n";
    }
  };
  writeOptions(app, "not __fish_seen_subcommand_from " + commands);
  for (const CLI::App* c : visibleCommands(app)) {
    out << "complete -c intro -n " << singleQuoted("not __fish_seen_subcommand_from " + commands)
        << " -a " << c->get_name() << " -d " << singleQuoted(summary(c->get_description())) << "\n";
    writeOptions(*c, "__fish_seen_subcommand_from " + c->get_name());
  }
  out << "complete -c intro -n " << singleQuoted("__fish_seen_subcommand_from help") << " -f -a "
      << singleQuoted(commands) << "\n";
  return out.str();
}

}  // namespace intro::cli
