#include "libretro/content.h"

#include "builtin_show/builtin_show.h"
#include "description/show_source.h"
#include "media/refresh_checksums.h"

namespace intro::libretro {

std::variant<contract::LoadedShow, std::string> loadContent(const char* path) {
  contract::LoadedShow show;
  std::string command = "INTRO";
  if (path == nullptr || *path == '\0') {
    show.image = builtin_show::builtinShow();
    show.name = "built-in show";
  } else {
    auto loaded = description::loadShowSource(path);
    if (auto* error = std::get_if<std::string>(&loaded)) return *error;
    auto& source = std::get<description::ShowSource>(loaded);
    show.image = source.image;
    show.name = source.name;
    command += " " + show.name;
  }
  show.startScreen = hw::makeDosPromptScreen(command);
  return show;
}

std::uint32_t showCrc(const contract::LoadedShow& show) {
  return media::crc32Of(show.image.bytes, show.startScreen);
}

}  // namespace intro::libretro
