#include "media/png_writer.h"

#include <png.h>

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

// The signature, IHDR and PLTE of a palette picture of job's size and colours.
void writeHeader(png_structp png, png_infop info, const PngJob& job, int width, int height) {
  png_set_write_fn(png, job.out, append, flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  png_set_PLTE(png, info, job.palette, job.colours);
  png_write_info(png, info);
}

// libpng reports errors by a long jump back into this function; everything it uses lives in job.
bool encode(png_structp png, png_infop info, const PngJob* job) {
  if (setjmp(png_jmpbuf(png))) return false;
  const PngPicture& p = *job->picture;
  png_set_compression_level(png, job->level);
  // Filters cost time and, on these palette pictures, make the files larger, not smaller.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  writeHeader(png, info, *job, p.width, p.height);
  for (int y = 0; y < p.height; ++y)
    png_write_row(png, p.indexes + static_cast<std::size_t>(y) * p.width);
  png_write_end(png, info);
  return true;
}

bool encodeHeader(png_structp png, png_infop info, const PngJob* job, int width, int height) {
  if (setjmp(png_jmpbuf(png))) return false;
  writeHeader(png, info, *job, width, height);
  return true;
}

PngJob jobFor(std::vector<std::uint8_t>& out, const PngPicture* picture,
              std::span<const std::uint8_t, 768> palette, int level, int colours = 256) {
  PngJob job{
      &out, picture, {}, colours > 0 && colours <= 256 ? colours : 256, std::clamp(level, 0, 9)};
  for (int i = 0; i < job.colours; ++i)
    job.palette[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
  return job;
}

// Runs encode with a fresh libpng writer; an empty string or what went wrong.
template <class Encode>
std::string withWriter(Encode&& encode) {
  std::string error;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onError, onWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return "out of memory";
  }
  const bool done = encode(png, info);
  png_destroy_write_struct(&png, &info);
  if (!done) return error.empty() ? "libpng failed" : error;
  return {};
}

// An 8-bit RGB picture, with libpng's default filters and compression.
bool encodeRgb(png_structp png, png_infop info, const RgbImage* image,
               std::vector<std::uint8_t>* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, append, flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image->width),
               static_cast<png_uint_32>(image->height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const auto rowBytes = static_cast<std::size_t>(image->width) * 3;
  for (int y = 0; y < image->height; ++y)
    png_write_row(png, image->rgb.data() + static_cast<std::size_t>(y) * rowBytes);
  png_write_end(png, info);
  return true;
}

}  // namespace

std::string encodePngHeader(int width, int height, std::span<const std::uint8_t, 768> palette,
                            std::vector<std::uint8_t>& out) {
  const PngJob job = jobFor(out, nullptr, palette, 0);
  return withWriter([&](png_structp png, png_infop info) {
    return encodeHeader(png, info, &job, width, height);
  });
}

std::string encodePng(const PngPicture& picture, std::vector<std::uint8_t>& out,
                      int compressionLevel) {
  const PngJob job = jobFor(out, &picture, picture.palette, compressionLevel, picture.colours);
  return withWriter([&](png_structp png, png_infop info) { return encode(png, info, &job); });
}

std::string encodeRgbPng(const RgbImage& image, std::vector<std::uint8_t>& out) {
  return withWriter(
      [&](png_structp png, png_infop info) { return encodeRgb(png, info, &image, &out); });
}

}  // namespace intro::media
