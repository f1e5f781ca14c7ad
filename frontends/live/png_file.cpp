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
  if (!media::encodeRgbPng(image, bytes)) return files::printable(path) + ": cannot be encoded";
  return files::writeFile(path, bytes, force);
}

std::string saveNumberedScreenshot(const std::string& folder, const media::RgbImage& image,
                                   std::string& why) {
  std::vector<std::uint8_t> bytes;
  if (!media::encodeRgbPng(image, bytes)) {
    why = "a screenshot cannot be encoded";
    return {};
  }
  for (int n = 1; n <= 9999; ++n) {
    char name[40];
    std::snprintf(name, sizeof name, "intro-screenshot-%04d.png", n);
    const std::string path = (std::filesystem::path(folder) / name).string();
    if (taken(path)) continue;
    why = files::writeFile(path, bytes, false);
    if (why.empty()) return path;
    if (!taken(path)) return {};  // a failure of its own, not a name taken meanwhile
  }
  why = files::printable(folder) + ": has no free screenshot name left (up to 9999)";
  return {};
}

}  // namespace intro::live
