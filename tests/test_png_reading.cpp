// Reading pictures and font sheets from PNG files: every kind of PNG gives its pixels, and no file
// can make a read allocate or inflate more than the largest picture needs, whatever it claims.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "media/png_reader.h"

namespace intro::media {
namespace {

using Bytes = std::vector<std::uint8_t>;

void appendU32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A chunk whose length field says `claimed` (its real length unless given).
void appendChunk(Bytes& out, const char* type, const Bytes& data, std::int64_t claimed = -1) {
  appendU32(out, static_cast<std::uint32_t>(claimed < 0 ? data.size() : claimed));
  const std::size_t from = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  appendU32(out, static_cast<std::uint32_t>(
                     crc32(0, out.data() + from, static_cast<uInt>(out.size() - from))));
}

Bytes zlibOf(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
  out.resize(size);
  return out;
}

// An 8-bit palette PNG of width x height (index x + y), whose image data is followed by
// `extraZeros` more zero bytes in the same compressed stream, in IDAT chunks of `chunkBytes`.
Bytes palettePng(std::uint32_t width, std::uint32_t height, std::size_t extraZeros = 0,
                 std::size_t chunkBytes = 1 << 30) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  appendU32(header, width);
  appendU32(header, height);
  header.insert(header.end(), {8, PNG_COLOR_TYPE_PALETTE, 0, 0, 0});
  appendChunk(out, "IHDR", header);
  Bytes palette(768);
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i);
  appendChunk(out, "PLTE", palette);
  Bytes raw;
  for (std::uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (std::uint32_t x = 0; x < width; ++x) raw.push_back(static_cast<std::uint8_t>(x + y));
  }
  raw.resize(raw.size() + extraZeros, 0);
  const Bytes z = zlibOf(raw);
  for (std::size_t at = 0; at < z.size(); at += chunkBytes)
    appendChunk(out, "IDAT",
                Bytes(z.begin() + at, z.begin() + std::min(z.size(), at + chunkBytes)));
  appendChunk(out, "IEND", {});
  return out;
}

// The signature and a 320 x 200 header, then a chunk of `type` that claims 2 GiB and ends there.
Bytes claimingPng(const char* type) {
  Bytes out = palettePng(320, 200);
  out.resize(8 + 25);  // the signature and IHDR
  appendU32(out, 0x7FFFFFFF);
  out.insert(out.end(), type, type + 4);
  return out;
}

struct Hostile {
  const char* what;
  Bytes file;
};

class HostilePngs : public ::testing::TestWithParam<Hostile> {};

constexpr PngLimits kPicture{320, 200, "the picture must be 320 x 200 pixels"};

TEST_P(HostilePngs, AreRefusedInOneLine) {
  const PngReadResult read = decodePng(GetParam().file, PngColours::Exact, kPicture);
  const auto* error = std::get_if<std::string>(&read);
  ASSERT_NE(error, nullptr) << GetParam().what;
  EXPECT_EQ(error->find('\n'), std::string::npos) << *error;
}

// Each of them once made a read allocate 2 GiB or inflate gigabytes of zeros.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostilePngs,
    ::testing::Values(Hostile{"a text chunk claiming 2 GiB", claimingPng("tEXt")},
                      Hostile{"a compressed text chunk claiming 2 GiB", claimingPng("zTXt")},
                      Hostile{"image data claiming 2 GiB", claimingPng("IDAT")},
                      Hostile{"an unknown chunk claiming 2 GiB", claimingPng("abCd")},
                      Hostile{"zeros after the image", palettePng(320, 200, 16u << 20)},
                      Hostile{"zeros after the image in 8 KiB chunks",
                              palettePng(320, 200, 16u << 20, 8192)},
                      Hostile{"a picture cut short", [] {
                                Bytes b = palettePng(320, 200);
                                b.resize(b.size() / 2);
                                return b;
                              }()}));

TEST(PngReading, APictureLargerThanTheLimitsIsRefusedFromItsHeader) {
  const PngReadResult read = decodePng(palettePng(321, 200), PngColours::Exact, kPicture);
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_EQ(std::get<std::string>(read),
            "the picture must be 320 x 200 pixels; this one is 321 x 200");
  EXPECT_TRUE(std::holds_alternative<PngImage>(
      decodePng(palettePng(320, 200), PngColours::Exact, kPicture)));
}

// A PNG written by libpng itself, interlaced or not, in one colour type and bit depth.
Bytes libpngFile(int width, int height, int colourType, int bitDepth, bool interlaced,
                 const Bytes& rows) {
  struct Sink {
    Bytes bytes;
  } sink;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng could not write the test picture";
    return {};
  }
  png_set_write_fn(
      png, &sink,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* s = static_cast<Sink*>(png_get_io_ptr(p));
        s->bytes.insert(s->bytes.end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
               bitDepth, colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i)
    palette[i] = {static_cast<png_byte>(i * 16), static_cast<png_byte>(255 - i), 7};
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  png_set_interlace_handling(png);
  const std::size_t rowBytes = rows.size() / static_cast<std::size_t>(height);
  std::vector<png_bytep> rowPointers;
  for (int y = 0; y < height; ++y)
    rowPointers.push_back(const_cast<png_bytep>(rows.data()) + y * rowBytes);
  png_write_image(png, rowPointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return sink.bytes;
}

// Interlacing changes nothing in what is read: the same pixels in every colour type and depth.
TEST(PngReading, InterlacedPicturesReadAsTheirPlainTwins) {
  struct Kind {
    int colourType, bitDepth, channels;
  };
  for (const Kind k : {Kind{PNG_COLOR_TYPE_PALETTE, 4, 1}, Kind{PNG_COLOR_TYPE_PALETTE, 8, 1},
                       Kind{PNG_COLOR_TYPE_GRAY, 1, 1}, Kind{PNG_COLOR_TYPE_GRAY, 16, 1},
                       Kind{PNG_COLOR_TYPE_RGB, 8, 3}, Kind{PNG_COLOR_TYPE_RGB_ALPHA, 16, 4}}) {
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{3, 5}, std::pair{128, 96}}) {
      const std::size_t rowBytes =
          (static_cast<std::size_t>(width) * k.channels * k.bitDepth + 7) / 8;
      Bytes rows(rowBytes * static_cast<std::size_t>(height));
      // An 8-bit palette image's indexes stay within its 16 colours.
      const unsigned mask = k.colourType == PNG_COLOR_TYPE_PALETTE && k.bitDepth == 8 ? 0x0F : 0xFF;
      for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<std::uint8_t>((i * 37 + i / 5) & mask);
      const std::string what = "colour type " + std::to_string(k.colourType) + ", depth " +
                               std::to_string(k.bitDepth) + ", " + std::to_string(width) + " x " +
                               std::to_string(height);
      const PngReadResult plainRead =
          decodePng(libpngFile(width, height, k.colourType, k.bitDepth, false, rows),
                    PngColours::LightOrDark);
      const PngReadResult interlacedRead = decodePng(
          libpngFile(width, height, k.colourType, k.bitDepth, true, rows), PngColours::LightOrDark);
      ASSERT_TRUE(std::holds_alternative<PngImage>(plainRead)) << what;
      ASSERT_TRUE(std::holds_alternative<PngImage>(interlacedRead)) << what;
      const PngImage& plain = std::get<PngImage>(plainRead);
      const PngImage& interlaced = std::get<PngImage>(interlacedRead);
      EXPECT_EQ(plain.width, width) << what;
      EXPECT_EQ(plain.pixels.size(), static_cast<std::size_t>(width) * height) << what;
      if (k.colourType == PNG_COLOR_TYPE_PALETTE && k.bitDepth == 8) {
        EXPECT_EQ(plain.pixels, rows) << what;
      }
      EXPECT_EQ(interlaced.pixels, plain.pixels) << what;
      EXPECT_EQ(interlaced.palette, plain.palette) << what;
      EXPECT_EQ(interlaced.colours, plain.colours) << what;
    }
  }
}

}  // namespace
}  // namespace intro::media
