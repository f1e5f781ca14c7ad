// `intro check` and `intro build` on a show description: the faults of the author's own files,
// each at its file, line and column with the command it concerns. Errors are what visibly breaks
// the show (a typo in a command, a value its field cannot hold, text a command swallows, an end
// marker taken apart, and everything `check` finds in a payload); warnings are what is most likely
// a mistake but may be meant (a bank font no font number uses, a colour the picture never uses).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "description/show_builder.h"
#include "payload/payload_image.h"

namespace intro::description {

enum class LintLevel { Error, Warning };

struct LintMessage {
  LintLevel level = LintLevel::Error;
  std::string file;
  int line = 0;         // 0: the file as a whole
  int column = 0;       // 0: the line as a whole
  std::string command;  // the script command it concerns, as written; may be empty
  std::string message;
  // "FILE:LINE:COLUMN: error: [Tc 999]: message" (or "warning:").
  std::string text() const;
};

struct LintResult {
  std::vector<LintMessage> messages;
  std::optional<payload::PayloadImage> image;  // the show, when the description builds
  BuildSources sources;
  bool hasErrors() const;
  bool hasWarnings() const;
};

// The description's text, its files found relative to baseDir; name stands for it in messages.
LintResult lintShow(std::string_view text, const std::filesystem::path& baseDir,
                    const std::string& name);
LintResult lintDescription(const std::filesystem::path& description);

}  // namespace intro::description
