#include "media/png_reader.h"

#include <png.h>

#include <algorithm>
#include <map>
#include <memory>
#include <new>

#include "media/png_writer.h"

namespace intro::media {

namespace {

// A chunk other than the image data is never kept (every one is skipped unread), but a longer
// one than this is refused before anything of it is read: no picture needs it.
constexpr png_alloc_size_t kMaxChunkBytes = 1u << 20;
// Ancillary chunks kept in memory; none is, as they are all skipped.
constexpr png_uint_32 kMaxStoredChunks = 16;

// Everything a read owns across libpng's calls. libpng reports errors by longjmp, which skips
// destructors: this lives in a unique_ptr made before setjmp and not touched by it, so it is
// freed however the read ends.
struct Decoding {
  std::string error;
  PngColours colours = PngColours::Exact;
  PngLimits limits;
  PngImage image;
  std::vector<std::uint8_t> data;  // the image's rows after libpng's transformations
  std::size_t rowBytes = 0;
  png_uint_32 width = 0, height = 0;
  int lastPass = 0;       // 6 for an interlaced image
  bool complete = false;  // the last row of the last pass has come
  bool tooLarge = false;  // refused for its size: error is the whole message
};

void onPngError(png_structp png, png_const_charp message) {
  auto* decoding = static_cast<Decoding*>(png_get_error_ptr(png));
  if (decoding->error.empty()) decoding->error = message;
  png_longjmp(png, 1);
}
// Past the image's last row a warning means more image data than the image has (extra
// compressed data, or bytes after its end): that is refused at once, before it is inflated.
// Others, about chunks that are skipped anyway, do not matter.
void onPngWarning(png_structp png, png_const_charp message) {
  if (static_cast<Decoding*>(png_get_error_ptr(png))->complete) png_error(png, message);
}

// The header has been read (with every chunk before the image data): the size is checked and
// the image's memory made, before any image data is inflated.
void onInfo(png_structp png, png_infop info) {
  auto& d = *static_cast<Decoding*>(png_get_progressive_ptr(png));
  d.width = png_get_image_width(png, info);
  d.height = png_get_image_height(png, info);
  const int colorType = png_get_color_type(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  const bool paletted = colorType == PNG_COLOR_TYPE_PALETTE;
  d.image.paletted = paletted;
  if (d.width > static_cast<png_uint_32>(d.limits.maxWidth) ||
      d.height > static_cast<png_uint_32>(d.limits.maxHeight)) {
    d.tooLarge = true;
    d.error = std::string(d.limits.rule) + "; this one is " + std::to_string(d.width) + " x " +
              std::to_string(d.height);
    png_error(png, d.error.c_str());
  }
  if (bitDepth == 16) png_set_strip_16(png);
  if (paletted) {
    png_set_packing(png);
  } else {
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
      png_set_gray_to_rgb(png);
    if (bitDepth < 8) png_set_expand(png);
    png_set_strip_alpha(png);
  }
  d.lastPass = png_set_interlace_handling(png) > 1 ? 6 : 0;
  png_read_update_info(png, info);
  d.rowBytes = png_get_rowbytes(png, info);
  bool allocated = true;
  try {  // no exception may cross libpng's C frames
    d.data.resize(d.rowBytes * d.height);
  } catch (const std::bad_alloc&) {
    allocated = false;
  }
  if (!allocated) png_error(png, "out of memory");
}

void onRow(png_structp png, png_bytep row, png_uint_32 y, int pass) {
  auto& d = *static_cast<Decoding*>(png_get_progressive_ptr(png));
  if (y >= d.height) return;
  png_progressive_combine_row(png, d.data.data() + y * d.rowBytes, row);
  if (pass == d.lastPass && y + 1 == d.height) d.complete = true;
}

// The rows read (d.data) as palette indexes in d.image; false with d.error when they have more
// colours than a palette holds.
bool takeRows(Decoding& d, png_structp png, png_infop info) {
  const png_uint_32 width = d.width, height = d.height;
  PngImage& img = d.image;
  img.width = static_cast<int>(width);
  img.height = static_cast<int>(height);
  img.pixels.resize(static_cast<std::size_t>(width) * height);
  auto row = [&](png_uint_32 y) { return d.data.data() + y * d.rowBytes; };
  if (img.paletted) {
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
      std::copy_n(row(y), width, img.pixels.begin() + std::ptrdiff_t{y} * width);
  } else if (d.colours == PngColours::LightOrDark) {
    img.palette[3] = img.palette[4] = img.palette[5] = 255;  // colour 0 stays black
    for (png_uint_32 y = 0; y < height; ++y) {
      for (png_uint_32 x = 0; x < width; ++x) {
        const png_bytep p = row(y) + 3 * x;
        img.pixels[y * width + x] = p[0] + p[1] + p[2] >= kLightSum ? 1 : 0;
      }
    }
    img.colours = 2;
  } else {
    std::map<std::uint32_t, int> index;
    for (png_uint_32 y = 0; y < height; ++y) {
      for (png_uint_32 x = 0; x < width; ++x) {
        const png_bytep p = row(y) + 3 * x;
        const std::uint32_t rgb = (std::uint32_t{p[0]} << 16) | (p[1] << 8) | p[2];
        auto [it, added] = index.emplace(rgb, static_cast<int>(index.size()));
        if (added && it->second >= 256) {
          d.error = "has more than 256 colours";
          return false;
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
  return true;
}

}  // namespace

std::string encodeIndexedPng(const PngImage& image, std::vector<std::uint8_t>& out) {
  out.clear();
  if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
    return "cannot be encoded";
  return encodePng({image.width, image.height, image.pixels.data(), image.palette, image.colours},
                   out, kPngDefault);
}

PngReadResult decodePng(std::span<const std::uint8_t> file, PngColours colours,
                        const PngLimits& limits) {
  if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0) return "is not a PNG file";
  const auto decoding = std::make_unique<Decoding>();
  Decoding& d = *decoding;
  d.colours = colours;
  d.limits = limits;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return "out of memory";
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return d.tooLarge ? d.error : "is not a readable PNG file: " + d.error;
  }
  // Limits before anything is allocated: a chunk's length is checked against them before it is
  // read; only the header, the palette, the transparency and the image data are read at all;
  // a chunk that breaks a rule (too long, out of place, a bad checksum in the image data) is an
  // error, not a warning. The image data is read progressively, a row at a time, so inflation
  // stops at the first byte past the last row: the zeros of a tiny compressed file are never
  // inflated to the gigabytes they stand for.
  png_set_user_limits(png, 4096, 4096);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_set_chunk_cache_max(png, kMaxStoredChunks);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_benign_errors(png, 0);
  png_set_progressive_read_fn(png, &d, onInfo, onRow, nullptr);
  png_process_data(png, info, const_cast<png_bytep>(file.data()), file.size());
  if (!d.complete) png_error(png, "the file ends early");
  const bool taken = takeRows(d, png, info);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!taken) return d.error;
  return std::move(d.image);
}

const char* pngLibraryVersion() { return PNG_LIBPNG_VER_STRING; }

}  // namespace intro::media
