// `intro --generate man`: the man page, section 6 (games and demos), in roff. It is named
// intro-player, since intro(1) to intro(8) are the system's introductions to each section.
#include <CLI/CLI.hpp>
#include <sstream>

#include "cli/build_info.h"
#include "cli/help_text.h"
#include "cli/manual.h"

namespace intro::cli {

namespace {

// Text for roff: backslashes and hyphens escaped, no line starting with a control character.
std::string roff(const std::string& text) {
  std::string out;
  bool lineStart = true;
  for (char c : text) {
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
    lineStart = c == '\n';
  }
  return out;
}

std::string optionNames(const CLI::Option& o) {
  std::string names;
  for (const auto& n : o.get_snames())
    names += (names.empty() ? "" : ", ") + ("\\fB\\-" + n + "\\fR");
  for (const auto& n : o.get_lnames())
    names += (names.empty() ? "" : ", ") + ("\\fB" + roff("--" + n) + "\\fR");
  const std::string value = valueName(o);
  if (!value.empty()) names += " \\fI" + roff(value) + "\\fR";
  return names;
}

void writeOptions(std::ostringstream& out, const CLI::App& command, const char* heading) {
  std::string group;
  for (const CLI::Option* o : visibleOptions(command)) {
    if (o->get_group() != group) {
      group = o->get_group();
      out << heading << " " << roff(group) << "\n";
    }
    out << ".TP\n" << optionNames(*o) << "\n" << roff(o->get_description()) << "\n";
  }
}

void writeExamples(std::ostringstream& out, const CommandHelp& help) {
  for (const auto& e : help.examples)
    out << ".TP\n.B " << roff(e.command) << "\n" << roff(e.what) << "\n";
}

}  // namespace

std::string manPage(const CLI::App& app) {
  std::ostringstream out;
  out << ".\\\" The man page of intro, written by `intro --generate man` from its command line.\n";
  out << ".TH INTRO\\-PLAYER 6 \"\" \"intro " << buildInfo().version << "\" \"Games and demos\"\n";
  out << ".SH NAME\nintro\\-player \\- the intro program: play DOS presentation shows (cycling "
         "colours, scrolling text and a PC\\-speaker tune)\n";
  out << ".SH SYNOPSIS\n.nf\n";
  std::istringstream usage(commandHelp(app).usage);
  for (std::string line; std::getline(usage, line);)
    if (line.find("COMMAND") == std::string::npos) out << roff(line) << "\n";
  for (const CLI::App* c : visibleCommands(app)) out << roff(commandHelp(*c).usage) << "\n";
  out << ".fi\n";
  out << ".SH DESCRIPTION\n" << roff(app.get_description()) << "\n";
  out << ".PP\nSHOW is a payload image (128,464 bytes), a DOS program file that ends with one, or "
         "a show description; without it the built\\-in show plays. In the window every key "
         "ends the show through its exit transition, except Shift, Ctrl, Alt, the lock keys and "
         "these: F11 or Alt+Enter toggles full screen, F12 saves a PNG screenshot in the current "
         "folder. Closing the window or Ctrl+C ends the show at once.\n";
  out << ".SH OPTIONS\n";
  for (const CLI::Option* o : positionals(app))
    out << ".TP\n\\fI" << roff(o->get_name()) << "\\fR\n" << roff(o->get_description()) << "\n";
  writeOptions(out, app, ".SS");
  out << ".SH COMMANDS\n";
  for (const CLI::App* c : visibleCommands(app)) {
    out << ".SS " << roff(commandHelp(*c).usage) << "\n" << roff(c->get_description()) << "\n";
    for (const CLI::Option* o : positionals(*c))
      out << ".TP\n\\fI" << roff(valueName(*o)) << "\\fR\n" << roff(o->get_description()) << "\n";
    std::string group;
    for (const CLI::Option* o : visibleOptions(*c)) {
      if (o->get_group() != group) {
        group = o->get_group();
        out << ".PP\n\\fI" << roff(group) << "\\fR\n";
      }
      out << ".TP\n" << optionNames(*o) << "\n" << roff(o->get_description()) << "\n";
    }
    if (!commandHelp(*c).examples.empty()) {
      out << ".PP\n\\fIExamples\\fR\n";
      writeExamples(out, commandHelp(*c));
    }
  }
  out << ".SH EXAMPLES\n";
  writeExamples(out, commandHelp(app));
  out << ".SH EXIT STATUS\n";
  for (const auto& e : exitCodes()) out << ".TP\n.B " << e.code << "\n" << roff(e.meaning) << "\n";
  out << ".SH DIAGNOSTICS\nEvery message goes to standard error, one line for each refusal; "
         "standard output carries only the show's one carriage return (and the output of "
         "\\fBinfo\\fR, \\fBcheck\\fR and \\fBextract\\fR).\n";
  out << ".SH FILES\n.TP\n.I PREFIX/share/intro/web\nThe web page that plays shows in a browser, "
         "where it was built and installed (see \\fBintro \\-\\-version\\fR).\n";
  out << ".SH COPYRIGHT\nintro is free software under the GNU General Public License, version 2 "
         "or (at your option) any later version (GPL\\-2.0\\-or\\-later), with NO WARRANTY. The "
         "three BIOS fonts built into it are made from the console fonts of Debian's "
         "console\\-data package (the Linux Console Tools data; the ISO 8859 fonts by Kosta "
         "Kostis), under the GNU General Public License, version 2. Where it was installed as a "
         "package, /usr/share/doc/intro/copyright says which licence covers what, and "
         "/usr/share/common\\-licenses/GPL\\-2 is the licence's text; "
         "\\fBintro \\-\\-version \\-\\-verbose\\fR prints a summary.\n";
  out << ".SH SEE ALSO\n\\fBffmpeg\\fR(1), for the video outputs of \\fBintro render\\fR.\n";
  return out.str();
}

}  // namespace intro::cli
