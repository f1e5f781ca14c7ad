#include "live/live_settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <variant>
#include <vector>

#include "files/input_file.h"
#include "files/output_file.h"
#include "files/printable.h"

namespace intro::live {

namespace {

constexpr std::string_view kHeading = "# intro: the live window's settings";
constexpr std::size_t kMaxBytes = 16 * 1024;

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Whole numbers separated by the given characters: "960x720+100+50" with "x++".
bool readNumbers(std::string_view s, std::string_view separators, std::vector<int>& out) {
  out.clear();
  for (std::size_t i = 0; i <= separators.size(); ++i) {
    int value = 0;
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr == begin) return false;
    out.push_back(value);
    s.remove_prefix(static_cast<std::size_t>(ptr - s.data()));
    if (i == separators.size()) return s.empty();
    if (s.empty() || s.front() != separators[i]) return false;
    s.remove_prefix(1);
  }
  return false;
}

std::optional<bool> yesNo(std::string_view v) {
  if (v == "yes") return true;
  if (v == "no") return false;
  return std::nullopt;
}

const char* drawingName(DrawingPath d) {
  return d == DrawingPath::GraphicsProcessor ? "gpu" : d == DrawingPath::Cpu ? "cpu" : "auto";
}

}  // namespace

std::string settingsPath(const std::function<const char*(const char*)>& environment) {
  const char* config = environment("XDG_CONFIG_HOME");
  if (config && *config == '/') return std::string(config) + "/intro/live-window.conf";
  const char* home = environment("HOME");
  if (home && *home == '/') return std::string(home) + "/.config/intro/live-window.conf";
  return {};
}

std::string formatSettings(const LiveSettings& s) {
  std::string out(kHeading);
  out += " (written when the window closes)\n";
  if (s.window)
    out += "window = " + std::to_string(s.window->width) + "x" + std::to_string(s.window->height) +
           "+" + std::to_string(s.window->x) + "+" + std::to_string(s.window->y) + "\n";
  out += std::string("fullscreen = ") + (s.fullScreen ? "yes" : "no") + "\n";
  out += "volume = " + std::to_string(s.sound.volume_percent) + "\n";
  out += std::string("mute = ") + (s.sound.muted ? "yes" : "no") + "\n";
  out += std::string("drawing = ") + drawingName(s.drawing) + "\n";
  return out;
}

std::optional<LiveSettings> parseSettings(std::string_view text, std::string& why) {
  if (text.substr(0, kHeading.size()) != kHeading) {
    why = "does not begin as this player's settings do";
    return std::nullopt;
  }
  LiveSettings s;
  int lineNumber = 0;
  std::vector<int> numbers;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    const std::string_view key = trimmed(line.substr(0, equals));
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view{} : trimmed(line.substr(equals + 1));
    bool good = equals != std::string_view::npos;
    if (!good) {
    } else if (key == "window") {
      good = readNumbers(value, "x++", numbers) && numbers[0] > 0 && numbers[1] > 0 &&
             numbers[0] <= 65535 && numbers[1] <= 65535;
      if (good) s.window = PictureRect{numbers[2], numbers[3], numbers[0], numbers[1]};
    } else if (key == "fullscreen") {
      const auto v = yesNo(value);
      good = v.has_value();
      s.fullScreen = v.value_or(false);
    } else if (key == "volume") {
      good = readNumbers(value, "", numbers) && numbers[0] >= 0 && numbers[0] <= 100;
      if (good) s.sound.volume_percent = numbers[0];
    } else if (key == "mute") {
      const auto v = yesNo(value);
      good = v.has_value();
      s.sound.muted = v.value_or(false);
    } else if (key == "drawing") {
      good = value == "auto" || value == "gpu" || value == "cpu";
      s.drawing = value == "gpu"   ? DrawingPath::GraphicsProcessor
                  : value == "cpu" ? DrawingPath::Cpu
                                   : DrawingPath::Automatic;
    } else {
      good = false;
    }
    if (!good) {
      why = "line " + std::to_string(lineNumber) +
            " is not a setting this player knows: " + std::string(line.substr(0, 60));
      return std::nullopt;
    }
  }
  return s;
}

SettingsRead readSettings(const std::string& path) {
  SettingsRead read;
  if (path.empty()) return read;
  auto bytes = files::readFile(path, kMaxBytes, files::ReadFor::Settings);
  if (auto* error = std::get_if<files::ReadError>(&bytes)) {
    if (error->reason != "no such file")
      read.warning = path + ": " + error->reason + "; the settings were not read";
    return read;
  }
  const auto& b = std::get<0>(bytes);
  std::string why;
  if (auto parsed =
          parseSettings(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()), why))
    read.settings = *parsed;
  else
    read.warning = path + ": " + why + "; ignored, and written anew when the window closes";
  return read;
}

std::string writeSettings(const std::string& path, const LiveSettings& settings) {
  if (path.empty()) return {};
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (ec)
    return files::printable(std::filesystem::path(path).parent_path().string()) +
           ": cannot be made (" + ec.message() + "); the settings were not saved";
  const std::string text = formatSettings(settings);
  const std::string why = files::writeFile(
      path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, true);
  return why.empty() ? why : why + "; the settings were not saved";
}

}  // namespace intro::live
