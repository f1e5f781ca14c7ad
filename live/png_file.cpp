#include "live/png_file.h"

#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "files/output_file.h"
#include "files/printable.h"

namespace intro::live {

namespace {

bool encodeRgbPng(const media::RgbImage& image, std::vector<std::uint8_t>& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  bool ok = png && info;
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  if (ok) {
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
          auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
          bytes->insert(bytes->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    for (int y = 0; y < image.height; ++y)
      rows[static_cast<std::size_t>(y)] =
          const_cast<png_bytep>(image.rgb.data() + static_cast<std::size_t>(y) *
                                                       static_cast<std::size_t>(image.width) * 3);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return ok;
}

bool taken(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string writePng(const std::string& path, const media::RgbImage& image, bool force) {
  std::vector<std::uint8_t> bytes;
  if (!encodeRgbPng(image, bytes)) return files::printable(path) + ": cannot be encoded";
  return files::writeFile(path, bytes, force);
}

std::string saveNumberedScreenshot(const std::string& folder, const media::RgbImage& image,
                                   std::string& why) {
  std::vector<std::uint8_t> bytes;
  if (!encodeRgbPng(image, bytes)) {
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
