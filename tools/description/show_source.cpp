#include "description/show_source.h"

#include <algorithm>

#include "description/show_lint.h"
#include "payload/payload_file.h"

namespace intro::description {

bool isShowDescriptionName(const std::filesystem::path& path) { return path.extension() == ".txt"; }

std::variant<ShowSource, std::string> loadShowSource(const std::string& path, BuildSources* read) {
  ShowSource show;
  show.name = std::filesystem::path(path).filename().string();
  if (isShowDescriptionName(path)) {
    show.fromDescription = true;
    // A description plays only what `build` would make of it: its errors refuse it here too,
    // unless it says "buildAnyway = yes".
    auto lint = lintDescription(path);
    if (read) *read = lint.sources;
    const auto firstError =
        std::find_if(lint.messages.begin(), lint.messages.end(),
                     [](const LintMessage& m) { return m.level == LintLevel::Error; });
    if (!lint.image || (firstError != lint.messages.end() && !lint.sources.buildAnyway)) {
      if (firstError == lint.messages.end()) return path + ": does not build";
      const auto errors =
          std::count_if(lint.messages.begin(), lint.messages.end(),
                        [](const LintMessage& m) { return m.level == LintLevel::Error; });
      std::string message = firstError->text();
      if (errors > 1)
        message += " (and " + std::to_string(errors - 1) + " more: intro check " + path + ")";
      return message;
    }
    show.image = std::move(*lint.image);
    show.sources = std::move(lint.sources);
    return show;
  }
  auto loaded = payload::loadPayloadFile(path);
  if (auto* error = std::get_if<payload::LoadError>(&loaded)) {
    std::string message = path + ": " + error->message;
    if (error->message.starts_with("not a show"))
      message += " (a show description is a text file whose name ends in \".txt\")";
    return message;
  }
  show.image = std::get<payload::LoadedPayload>(loaded).image;
  return show;
}

}  // namespace intro::description
