#include "live/pictures_folder.h"

#include <sys/stat.h>

#include <variant>

#include "files/input_file.h"

namespace intro::live {

namespace {

bool isFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::optional<std::string> picturesFolderFromUserDirs(std::string_view userDirs,
                                                      const std::string& home) {
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
  std::optional<std::string> found;
  while (!userDirs.empty()) {
    const std::size_t end = userDirs.find('\n');
    std::string_view line = userDirs.substr(0, end);
    userDirs = end == std::string_view::npos ? std::string_view{} : userDirs.substr(end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.substr(0, kKey.size()) != kKey) continue;
    line.remove_prefix(kKey.size());
    const std::size_t close = line.find('"');
    if (close == std::string_view::npos) continue;
    std::string value(line.substr(0, close));
    if (value.rfind("$HOME", 0) == 0)
      value = home + value.substr(5);
    else if (value.empty() || value.front() != '/')
      continue;                // only absolute paths and paths under $HOME are allowed there
    found = std::move(value);  // the last such line counts, as with the shell
  }
  if (found && withoutTrailingSlashes(*found) == withoutTrailingSlashes(home)) return std::nullopt;
  return found;
}

std::string picturesFolder(const std::function<const char*(const char*)>& environment) {
  const char* home = environment("HOME");
  const std::string homeFolder = home ? home : "";
  if (const char* named = environment("XDG_PICTURES_DIR"); named && isFolder(named)) return named;
  const char* config = environment("XDG_CONFIG_HOME");
  std::string userDirs;
  if (config && *config == '/')
    userDirs = std::string(config) + "/user-dirs.dirs";
  else if (!homeFolder.empty())
    userDirs = homeFolder + "/.config/user-dirs.dirs";
  if (!userDirs.empty()) {
    auto read = files::readFile(userDirs, 64 * 1024, files::ReadFor::Settings);
    if (auto* bytes = std::get_if<0>(&read)) {
      const std::string text(bytes->begin(), bytes->end());
      if (auto folder = picturesFolderFromUserDirs(text, homeFolder); folder && isFolder(*folder))
        return *folder;
    }
  }
  return ".";
}

std::string withHomeAsTilde(const std::string& path, const char* home) {
  const std::string h = home ? withoutTrailingSlashes(home) : "";
  if (h.empty() || h == "/" || path.rfind(h, 0) != 0) return path;
  if (path.size() == h.size()) return "~";
  if (path[h.size()] != '/') return path;
  std::string out = "~";
  out.append(path, h.size());
  return out;
}

}  // namespace intro::live
