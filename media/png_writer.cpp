#include "media/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>

namespace intro::media {

namespace {

void onError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

void append(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void flush(png_structp) {}

struct PngJob {
  std::vector<std::uint8_t>* out;
  const PngPicture* picture;
  png_color palette[256];
  int colours;
  int level;
};

// libpng reports errors by a long jump back into this function; everything it uses lives in job.
bool encode(png_structp png, png_infop info, const PngJob* job) {
  if (setjmp(png_jmpbuf(png))) return false;
  const PngPicture& p = *job->picture;
  png_set_write_fn(png, job->out, append, flush);
  png_set_compression_level(png, job->level);
  // Filters cost time and, on these palette pictures, make the files larger, not smaller.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  png_set_PLTE(png, info, job->palette, job->colours);
  png_write_info(png, info);
  for (int y = 0; y < p.height; ++y)
    png_write_row(png, p.indexes + static_cast<std::size_t>(y) * p.width);
  png_write_end(png, info);
  return true;
}

}  // namespace

std::string encodePng(const PngPicture& picture, std::vector<std::uint8_t>& out,
                      int compressionLevel) {
  PngJob job{&out, &picture, {}, 256, std::clamp(compressionLevel, 0, 9)};
  for (int i = 0; i < job.colours; ++i)
    job.palette[i] = {picture.palette[3 * i], picture.palette[3 * i + 1],
                      picture.palette[3 * i + 2]};

  std::string error;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onError, onWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return "out of memory";
  }
  const bool done = encode(png, info, &job);
  png_destroy_write_struct(&png, &info);
  if (!done) return error.empty() ? "libpng failed" : error;
  return {};
}

bool replacePngPalette(std::vector<std::uint8_t>& png, std::span<const std::uint8_t, 768> palette) {
  // The signature (8 bytes) and IHDR (25) come first, then PLTE: length, type, 768 bytes, CRC.
  constexpr std::size_t kPlte = 8 + 25;
  static constexpr std::uint8_t kHeader[8] = {0, 0, 3, 0, 'P', 'L', 'T', 'E'};
  if (png.size() < kPlte + 8 + 768 + 4 || !std::equal(kHeader, kHeader + 8, png.begin() + kPlte))
    return false;
  std::copy(palette.begin(), palette.end(), png.begin() + kPlte + 8);
  const auto crc = static_cast<std::uint32_t>(crc32(0, png.data() + kPlte + 4, 4 + 768));
  for (int i = 0; i < 4; ++i)
    png[kPlte + 8 + 768 + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  return true;
}

bool encodeRgbPng(const RgbImage& image, std::vector<std::uint8_t>& out) {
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

}  // namespace intro::media
