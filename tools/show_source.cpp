#include "tools/show_source.h"

#include "payload/payload_file.h"

namespace intro::tools {

bool isShowDescriptionName(const std::filesystem::path& path) { return path.extension() == ".txt"; }

std::variant<ShowSource, std::string> loadShowSource(const std::string& path) {
  ShowSource show;
  show.name = std::filesystem::path(path).filename().string();
  if (isShowDescriptionName(path)) {
    show.fromDescription = true;
    auto built = buildShowFile(path, &show.sources);
    if (auto* e = std::get_if<BuildError>(&built)) return e->text();
    show.image = std::get<PayloadImage>(built);
    return show;
  }
  auto loaded = loadPayloadFile(path);
  if (auto* error = std::get_if<LoadError>(&loaded)) {
    std::string message = path + ": " + error->message;
    if (error->message.starts_with("not a show"))
      message += " (a show description is a text file whose name ends in \".txt\")";
    return message;
  }
  show.image = std::get<LoadedPayload>(loaded).image;
  return show;
}

}  // namespace intro::tools
