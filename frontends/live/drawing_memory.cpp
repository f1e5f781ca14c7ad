#include "live/drawing_memory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace intro::live {

namespace {

constexpr std::size_t kMostDisplays = 32;  // older lines give way beyond this
constexpr std::size_t kLongestLine = 512;

const char* environment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// The folder of path, made with its parents where missing (only for the user: mode 0700).
bool makeFolderOf(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    if (::mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
  return true;
}

std::vector<std::string> linesOf(const std::string& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line) && lines.size() < 4 * kMostDisplays;)
    if (line.size() < kLongestLine) lines.push_back(line);
  return lines;
}

}  // namespace

std::string drawingMemoryFile() {
  if (const char* cache = environment("XDG_CACHE_HOME"); cache && cache[0] == '/')
    return std::string(cache) + "/intro/drawing";
  if (const char* home = environment("HOME"); home && home[0] == '/')
    return std::string(home) + "/.cache/intro/drawing";
  return {};
}

std::string displayKey() {
  std::string key;
  for (const char* name : {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* value = environment(name);
    key += std::string(name) + "=" + (value ? value : "") + " ";
  }
  for (char& c : key)
    if (c == '\t' || c == '\n') c = ' ';
  return key;
}

std::optional<bool> rememberedGraphicsProcessor(const std::string& file, const std::string& key) {
  for (const std::string& line : linesOf(file)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos || line.substr(0, tab) != key) continue;
    const std::string answer = line.substr(tab + 1);
    if (answer == "gpu") return true;
    if (answer == "cpu") return false;
  }
  return std::nullopt;
}

bool rememberGraphicsProcessor(const std::string& file, const std::string& key, bool available) {
  if (!makeFolderOf(file)) return false;
  std::string text = key + '\t' + (available ? "gpu" : "cpu") + '\n';
  std::size_t kept = 1;
  for (const std::string& line : linesOf(file)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos || line.substr(0, tab) == key || kept == kMostDisplays) continue;
    text += line + '\n';
    ++kept;
  }
  // Beside the file and renamed onto it: a reader never meets half a file.
  const std::string temporary = file + "." + std::to_string(::getpid());
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), file.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace intro::live
