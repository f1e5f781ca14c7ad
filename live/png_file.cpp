#include "live/png_file.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace intro::live {

bool writePng(const std::string& path, const media::RgbImage& image, std::string& why) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    why = "cannot be written";
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  bool ok = png && info;
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  if (ok) {
    png_init_io(png, file);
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
  if (std::fclose(file) != 0) ok = false;
  if (!ok) why = "writing failed";
  return ok;
}

std::string nextScreenshotPath(const std::string& folder) {
  for (int n = 1;; ++n) {
    char name[40];
    std::snprintf(name, sizeof name, "intro-screenshot-%04d.png", n);
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return path.string();
  }
}

}  // namespace intro::live
