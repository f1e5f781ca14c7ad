#include "live/png_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "files/output_file.h"
#include "files/printable.h"
#include "media/png_writer.h"

namespace intro::live {

namespace {

bool taken(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string writePng(const std::string& path, const media::RgbImage& image, bool force) {
  std::vector<std::uint8_t> bytes;
  if (!media::encodeRgbPng(image, bytes).empty())
    return files::printable(path) + ": cannot be encoded";
  return files::writeFile(path, bytes, force);
}

std::variant<std::filesystem::path, std::string> saveNumberedScreenshot(
    const std::string& folder, const media::RgbImage& image) {
  std::vector<std::uint8_t> bytes;
  if (!media::encodeRgbPng(image, bytes).empty())
    return std::string("a screenshot cannot be encoded");
  for (int n = 1; n <= 9999; ++n) {
    char name[40];
    std::snprintf(name, sizeof name, "intro-screenshot-%04d.png", n);
    const auto path = std::filesystem::path(folder) / name;
    if (taken(path.string())) continue;
    std::string why = files::writeFile(path.string(), bytes, false);
    if (why.empty()) return path;
    if (!taken(path.string())) return why;  // a failure of its own, not a name taken meanwhile
  }
  return files::printable(folder) + ": has no free screenshot name left (up to 9999)";
}

}  // namespace intro::live
