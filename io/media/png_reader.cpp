#include "media/png_reader.h"

#include <png.h>

#include <algorithm>
#include <map>
#include <memory>

#include "media/png_writer.h"

namespace intro::media {

namespace {

void onPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}
void onPngWarning(png_structp, png_const_charp) {}

}  // namespace

std::string encodeIndexedPng(const PngImage& image, std::vector<std::uint8_t>& out) {
  out.clear();
  if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
    return "cannot be encoded";
  return encodePng({image.width, image.height, image.pixels.data(), image.palette, image.colours},
                   out, kPngDefault);
}

PngReadResult decodePng(std::span<const std::uint8_t> file, PngColours colours) {
  if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0) return "is not a PNG file";
  PngImage img;
  // libpng reports errors by longjmp, which skips destructors: everything that owns memory across
  // a libpng call lives here, made before setjmp and not touched by it, so it is freed however the
  // read ends.
  struct ReadBuffers {
    std::string error;
    std::vector<std::uint8_t> data;
    std::vector<png_bytep> rows;
  };
  const auto buffers = std::make_unique<ReadBuffers>();
  std::string& error = buffers->error;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return "out of memory";
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return "is not a readable PNG file: " + error;
  }
  struct Source {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 8;
  } source{file};
  png_set_read_fn(png, &source, [](png_structp p, png_bytep data, png_size_t length) {
    auto* from = static_cast<Source*>(png_get_io_ptr(p));
    if (from->bytes.size() - from->at < length) png_error(p, "the file ends early");
    std::copy_n(from->bytes.data() + from->at, length, data);
    from->at += length;
  });
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, 4096, 4096);  // a picture is 320 x 200; a font sheet is smaller
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int colorType = png_get_color_type(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  const bool paletted = colorType == PNG_COLOR_TYPE_PALETTE;
  if (bitDepth == 16) png_set_strip_16(png);
  if (paletted) {
    png_set_packing(png);
  } else {
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
      png_set_gray_to_rgb(png);
    if (bitDepth < 8) png_set_expand(png);
    png_set_strip_alpha(png);
  }
  png_read_update_info(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<std::uint8_t>& data = buffers->data;
  std::vector<png_bytep>& rows = buffers->rows;
  data.resize(rowBytes * height);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = data.data() + y * rowBytes;
  png_read_image(png, rows.data());
  img.paletted = paletted;
  img.width = static_cast<int>(width);
  img.height = static_cast<int>(height);
  img.pixels.resize(static_cast<std::size_t>(width) * height);
  if (paletted) {
    png_colorp palette = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &palette, &count);
    for (int i = 0; i < count && i < 256; ++i) {
      img.palette[3 * i] = palette[i].red;
      img.palette[3 * i + 1] = palette[i].green;
      img.palette[3 * i + 2] = palette[i].blue;
    }
    img.colours = count;
    for (png_uint_32 y = 0; y < height; ++y)
      for (png_uint_32 x = 0; x < width; ++x) img.pixels[y * width + x] = rows[y][x];
  } else if (colours == PngColours::LightOrDark) {
    img.palette[3] = img.palette[4] = img.palette[5] = 255;  // colour 0 stays black
    for (png_uint_32 y = 0; y < height; ++y) {
      for (png_uint_32 x = 0; x < width; ++x) {
        const png_bytep p = rows[y] + 3 * x;
        img.pixels[y * width + x] = p[0] + p[1] + p[2] >= kLightSum ? 1 : 0;
      }
    }
    img.colours = 2;
  } else {
    std::map<std::uint32_t, int> index;
    for (png_uint_32 y = 0; y < height; ++y) {
      for (png_uint_32 x = 0; x < width; ++x) {
        const png_bytep p = rows[y] + 3 * x;
        const std::uint32_t rgb = (std::uint32_t{p[0]} << 16) | (p[1] << 8) | p[2];
        auto [it, added] = index.emplace(rgb, static_cast<int>(index.size()));
        if (added && it->second >= 256) {
          png_destroy_read_struct(&png, &info, nullptr);
          return "has more than 256 colours";
        }
        if (added) {
          img.palette[3 * it->second] = p[0];
          img.palette[3 * it->second + 1] = p[1];
          img.palette[3 * it->second + 2] = p[2];
        }
        img.pixels[y * width + x] = static_cast<std::uint8_t>(it->second);
      }
    }
    img.colours = static_cast<int>(index.size());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return img;
}

const char* pngLibraryVersion() { return PNG_LIBPNG_VER_STRING; }

}  // namespace intro::media
