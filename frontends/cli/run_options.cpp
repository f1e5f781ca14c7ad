#include "cli/run_options.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <variant>

#include "builtin_show/builtin_show.h"
#include "cli/option_values.h"
#include "cli/standard_streams.h"
#include "description/show_source.h"
#include "files/input_file.h"
#include "files/output_file.h"
#include "files/printable.h"

namespace intro::cli {

void addShowOptions(CLI::App& app, ShowOptions& options) {
  app.add_option("SHOW", options.showPath,
                 "Show file: a payload image (128,464 bytes), a program file that ends with one, "
                 "or a show description (NAME.txt, built in memory); without it, the built-in "
                 "show");
  app.add_option("--key-at", options.keyAt_s,
                 "Virtual time in seconds at which a keystroke arrives (repeatable; default 10)")
      ->allow_extra_args(false)  // one time after each --key-at, so that SHOW may follow
      ->check(seconds(0, 1e9))
      ->option_text("SECONDS");
  app.add_option("--pause-at", options.pauseAt_s,
                 "Virtual time in seconds at which the Pause key is pressed: the show holds where "
                 "it is, its tune goes on, until the next key (repeatable)")
      ->allow_extra_args(false)
      ->check(seconds(0, 1e9))
      ->option_text("SECONDS");
  app.add_option("--resume-at", options.resumeAt_s,
                 "Virtual time in seconds of a key that ends a pause (a keystroke like --key-at "
                 "when the show is not paused; repeatable)")
      ->allow_extra_args(false)
      ->check(seconds(0, 1e9))
      ->option_text("SECONDS");
  app.add_option("--hold-at", options.holdAt_s,
                 "Time in seconds on the output's timeline (the virtual time plus the time held "
                 "before) at which the whole player stands, as Alt+Pause holds it: clock, picture "
                 "and sound, from the retrace pulse at or after it until --release-at (repeatable; "
                 "--headless and render)")
      ->allow_extra_args(false)
      ->check(seconds(0, 1e9))
      ->option_text("SECONDS");
  app.add_option("--release-at", options.releaseAt_s,
                 "Time in seconds on the output's timeline at which a hold ends: the player goes "
                 "on where it stood at the retrace pulse at or after it (repeatable)")
      ->allow_extra_args(false)
      ->check(seconds(0, 1e9))
      ->option_text("SECONDS");
  app.add_option("--text-screen", options.textScreenPath,
                 "A 4,000-byte 80x25 character/attribute screen to start from, instead of a DOS "
                 "prompt")
      ->option_text("FILE");
}

void reportError(const std::string& what) { writeMessage("intro: " + what); }

int finish(const contract::Outcome& outcome) {
  // A failure after a signal is the signal's doing: nothing was written.
  if (outcome.status == contract::Status::BadInput && files::interrupted()) {
    reportError(files::kInterruptedMessage);
    return kExitInterrupted;
  }
  if (!outcome.message.empty()) reportError(outcome.message);
  switch (outcome.status) {
    case contract::Status::Ok:
      return kExitOk;
    case contract::Status::BadInput:
      return kExitBadInput;
    case contract::Status::RunLimit:
      return kExitRunLimit;
    case contract::Status::Interrupted:
      return kExitInterrupted;
  }
  return kExitBadInput;
}

std::variant<LoadedShow, std::string> readShow(const ShowOptions& options,
                                               description::BuildSources* sources,
                                               std::string* buildFault) {
  LoadedShow show;
  if (options.showPath.empty()) {
    show.image = builtin_show::builtinShow();
    show.name = "built-in show";
  } else {
    description::BuildSources read;
    auto loaded = description::loadShowSource(options.showPath, &read);
    if (auto* error = std::get_if<std::string>(&loaded)) {
      std::error_code ec;
      const bool isDescription = description::isShowDescriptionName(options.showPath) &&
                                 std::filesystem::is_regular_file(options.showPath, ec);
      if (!buildFault || !isDescription) return *error;
      *buildFault = *error;
      show.image = description::makeNeutralPayload();
      show.name = std::filesystem::path(options.showPath).filename().string();
      if (sources) *sources = std::move(read);
    } else {
      auto& source = std::get<description::ShowSource>(loaded);
      show.image = source.image;
      show.name = source.name;
      if (sources) *sources = std::move(source.sources);
    }
  }
  if (options.textScreenPath.empty()) {
    std::string command = "INTRO";
    if (!options.showPath.empty()) command += " " + show.name;
    show.startScreen = hw::makeDosPromptScreen(command);
  } else {
    const auto& path = options.textScreenPath;
    auto read = files::readFile(path, show.startScreen.size());
    const auto* error = std::get_if<files::ReadError>(&read);
    if (error && !error->tooLarge) return path + ": " + error->reason;
    const std::uint64_t size = error ? error->size : std::get<0>(read).size();
    if (size != show.startScreen.size())
      return path +
             ": a text screen has exactly 4000 bytes (80 x 25 characters and attributes); this "
             "file has " +
             std::to_string(size);
    const auto& bytes = std::get<0>(read);
    std::copy(bytes.begin(), bytes.end(), show.startScreen.begin());
  }
  return show;
}

std::optional<LoadedShow> loadShow(const ShowOptions& options, description::BuildSources* sources) {
  auto read = readShow(options, sources);
  if (auto* refusal = std::get_if<std::string>(&read)) {
    reportError(*refusal);
    return std::nullopt;
  }
  return std::move(std::get<LoadedShow>(read));
}

}  // namespace intro::cli
