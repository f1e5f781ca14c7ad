// `intro info|check|extract|build`: the show tools.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "builtin_show/builtin_show.h"
#include "cli/command_line_errors.h"
#include "cli/commands.h"
#include "cli/help_text.h"
#include "cli/run_options.h"
#include "cli/standard_streams.h"
#include "description/show_builder.h"
#include "description/show_checker.h"
#include "description/show_lint.h"
#include "description/show_source.h"
#include "description/starter_show.h"
#include "files/interrupts.h"
#include "files/output_file.h"
#include "files/printable.h"
#include "inspect/show_extractor.h"
#include "inspect/show_info.h"
#include "payload/payload_file.h"

namespace intro::cli {

namespace {

struct ToolShow {
  payload::PayloadImage image;
  std::string name;
};

void toolError(const std::string& what) { reportError(what); }

// The tools read shows themselves: they need no start screen, and they stay free of the players'
// options.
std::optional<ToolShow> loadToolShow(const ShowOptions& options) {
  if (options.showPath.empty()) {
    return ToolShow{builtin_show::builtinShow(), "built-in show"};
  }
  auto loaded = description::loadShowSource(options.showPath);
  if (auto* error = std::get_if<std::string>(&loaded)) {
    toolError(*error);
    return std::nullopt;
  }
  auto& source = std::get<description::ShowSource>(loaded);
  // The name goes into what the tools print and write: one line, no control bytes.
  return ToolShow{source.image, files::printable(source.name)};
}

struct ToolOptions {
  ShowOptions show;
  bool json = false;
  bool strict = false;
  std::string dir;
  std::vector<std::string> extractArguments;
  std::string description;
  std::string out;
  std::string program;
  bool force = false;
};

void addShowArgument(CLI::App& command, ToolOptions& o) {
  command.add_option("SHOW", o.show.showPath,
                     "Show file (a payload image, a program file ending with one, or a show "
                     "description NAME.txt); without it, the built-in show");
}

int runInfo(const ToolOptions& o) {
  auto show = loadToolShow(o.show);
  if (!show) return kExitBadInput;
  std::cout << (o.json ? inspect::showInfoJson(show->image, show->name)
                       : inspect::showInfoText(show->image, show->name));
  return kExitOk;
}

// A description is checked at the author's files, line and column.
int checkDescription(const ToolOptions& o) {
  // A description that cannot be read at all is a bad file, as for any other command.
  const auto file = description::readTextFile(o.show.showPath);
  if (auto* e = std::get_if<description::TextError>(&file)) {
    toolError(o.show.showPath + ": " + e->message);
    return kExitBadInput;
  }
  const auto lint = description::lintDescription(o.show.showPath);
  for (const auto& m : lint.messages) std::cout << files::printable(m.text()) << "\n";
  const bool failed = lint.hasErrors() || (o.strict && lint.hasWarnings());
  if (lint.messages.empty()) std::cout << files::printable(o.show.showPath) << ": well formed\n";
  return failed ? kExitFindings : kExitOk;
}

int runCheck(const ToolOptions& o) {
  if (description::isShowDescriptionName(o.show.showPath)) return checkDescription(o);
  auto show = loadToolShow(o.show);
  if (!show) return kExitBadInput;
  const auto findings = description::checkShow(show->image);
  for (const auto& f : findings)
    std::cout << show->name << ": " << f.where << ": " << f.what << "\n";
  if (findings.empty()) std::cout << show->name << ": well formed\n";
  return findings.empty() ? kExitOk : kExitFindings;
}

// The files of extract and new, one a line on standard output, said just before they land: a
// list that cannot be written keeps them from landing.
files::OutputFolder::Announcement listFilesIn(const std::string& dir) {
  return [dir](const std::vector<std::string>& names) {
    for (const auto& f : names)
      std::cout << files::printable((std::filesystem::path(dir) / f).string()) << "\n";
    return flushStandardOutput();
  };
}

int runExtract(const ToolOptions& o) {
  auto show = loadToolShow(o.show);
  if (!show) return kExitBadInput;
  const auto result =
      inspect::extractShow(show->image, o.dir, show->name, o.force, listFilesIn(o.dir));
  if (auto* error = std::get_if<std::string>(&result)) {
    toolError(*error);
    return files::interrupted() ? files::kExitInterrupted : kExitBadInput;
  }
  return kExitOk;
}

int runBuild(const ToolOptions& o) {
  // What `check` would say goes to standard error; an error stops the build unless the
  // description says "buildAnyway = yes" (as `extract` writes for a payload that has them).
  auto lint = description::lintDescription(o.description);
  for (auto& m : lint.messages) {
    if (lint.sources.buildAnyway && lint.image) m.level = description::LintLevel::Warning;
    writeMessage(m.text());
  }
  if (lint.hasErrors() || !lint.image || standardErrorFailed()) return kExitBadInput;
  const auto& image = *lint.image;
  const std::string error = o.program.empty()
                                ? files::writeFile(o.out, image.bytes, o.force)
                                : description::writeIntoProgram(o.program, image, o.out, o.force);
  if (!error.empty()) {
    toolError(error);
    return files::interrupted() ? files::kExitInterrupted : kExitBadInput;
  }
  return kExitOk;
}

int runNew(const ToolOptions& o) {
  const auto result = description::writeStarterShow(o.dir, listFilesIn(o.dir));
  if (auto* error = std::get_if<std::string>(&result)) {
    toolError(*error);
    return files::interrupted() ? files::kExitInterrupted : kExitBadInput;
  }
  return kExitOk;
}

}  // namespace

void addToolCommands(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<ToolOptions>();
  ToolOptions& o = *options;

  auto* info = app.add_subcommand(
      "info",
      "What a show holds: effects, cycling slots, band and scroller settings, the script "
      "with its commands spelled out, the tune's length, the font bank");
  describeCommand(*info,
                  {"intro info [SHOW] [--json]",
                   {{"intro info SHOW.EXE", "what the show holds, as text"},
                    {"intro info --json SHOW.EXE > show.json", "the same as one JSON document"}}});
  addShowArgument(*info, o);
  info->add_flag("--json", o.json, "One JSON document instead of text");
  info->callback([options, &exitCode] { exitCode = runInfo(*options); });

  auto* check = app.add_subcommand(
      "check",
      "Every way the show is not well formed, one line each with where it is; exit code "
      "1 when something is wrong");
  describeCommand(
      *check,
      {"intro check [SHOW] [--strict]",
       {{"intro check SHOW.EXE", "every value outside its limits, one line each"},
        {"intro check myshow/show.txt", "every typo in the author's files, at FILE:LINE:COLUMN"},
        {"intro check myshow.bin || echo 'not well formed'",
         "exit code 1 when something is wrong"}}});
  addShowArgument(*check, o);
  check->add_flag("--strict", o.strict,
                  "For a show description: warnings count as errors (exit code 1)");
  check->callback([options, &exitCode] { exitCode = runCheck(*options); });

  auto* extract = app.add_subcommand(
      "extract",
      "Takes a show apart into DIR: picture.png, script.txt, tune.mml, bank-font-K.png "
      "and show.txt, from which `intro build` makes the same payload again");
  describeCommand(*extract,
                  {"intro extract [SHOW] DIR",
                   {{"intro extract myshow", "the built-in show into the folder myshow"},
                    {"intro extract SHOW.EXE myshow", "a show file into the folder myshow"}}});
  // [SHOW] DIR: one positional is the folder, two are the show and the folder.
  neededAs(extract
               ->add_option("DIR", o.extractArguments,
                            "[SHOW] DIR: the show file (without it, the built-in show) and the "
                            "folder for the files (made when missing)")
               ->option_text("[SHOW] DIR")
               ->expected(1, 2)
               ->required(),
           "a folder");
  extract->add_flag("--force", o.force,
                    "Write into a folder that holds other files, replacing the files of the "
                    "names extract writes (never through a symbolic link)");
  extract->callback([options, extract, &exitCode] {
    auto& args = options->extractArguments;
    std::error_code ec;
    if (args.size() == 1 && std::filesystem::is_regular_file(args.front(), ec))
      throw CommandLineError("extract needs a folder: intro extract [SHOW] DIR (see " +
                             commandPath(*extract) + " --help)");
    options->dir = args.back();
    if (args.size() == 2) options->show.showPath = args.front();
    exitCode = runExtract(*options);
  });

  auto* build = app.add_subcommand(
      "build", "Makes a payload image from a show description (see `intro extract`)");
  describeCommand(*build, {"intro build DESCRIPTION -o OUT [--into PROGRAM]",
                           {{"intro build myshow/show.txt -o myshow.bin", "a payload image"},
                            {"intro build myshow/show.txt --into OLD.EXE -o NEW.EXE",
                             "a DOS program that plays the show"}}});
  neededAs(build->add_option("DESCRIPTION", o.description, "The show description")->required(),
           "a show description");
  neededAs(build->add_option("-o,--output", o.out, "The payload image (or program file) to write")
               ->option_text("OUT")
               ->required(),
           "an output file (-o OUT)");
  build
      ->add_option("--into", o.program,
                   "Write a program file instead: this program file with its last 128,464 bytes "
                   "replaced (the given file is not changed)")
      ->option_text("PROGRAM");
  build->add_flag("--force", o.force, "Replace the output file if it exists");
  build->callback([options, &exitCode] { exitCode = runBuild(*options); });

  auto* starter = app.add_subcommand(
      "new",
      "Writes a starter show into DIR (a new or empty folder): picture.png with a cycling sea, a "
      "commented script.txt, tune.mml and a show.txt that lists every key with its default");
  describeCommand(*starter,
                  {"intro new DIR",
                   {{"intro new myshow", "a starter show in the new folder myshow"},
                    {"intro myshow/show.txt --watch", "play it; every saved change restarts it"}}});
  neededAs(
      starter->add_option("DIR", o.dir, "The folder for the show (made when missing)")->required(),
      "a folder");
  starter->callback([options, &exitCode] { exitCode = runNew(*options); });
}

}  // namespace intro::cli
