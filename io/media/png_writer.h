// PNG files of pictures through libpng: 8-bit palette images, so every colour is exactly the one
// the DAC showed, and nothing that changes from run to run (no time stamp); and RGB pictures for
// the live window's screenshots.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "media/refresh_image.h"

namespace intro::media {

struct PngPicture {
  int width = 0;
  int height = 0;
  const std::uint8_t* indexes = nullptr;       // width * height, row by row
  std::span<const std::uint8_t, 768> palette;  // 8-bit R, G, B of each index
  int colours = 256;                           // palette entries written (1 to 256)
};

// How hard zlib works: snapshots take the smallest file, series of many files the quickest;
// zlib's own default for pictures taken out of a show.
inline constexpr int kPngSmallest = 9;
inline constexpr int kPngQuickest = 1;
inline constexpr int kPngDefault = 6;

// The PNG file of the picture, appended to out. Returns an empty string or what went wrong.
std::string encodePng(const PngPicture& picture, std::vector<std::uint8_t>& out,
                      int compressionLevel = kPngSmallest);

// The start of the PNG file of a palette picture, appended to out: the signature and the chunks
// encodePng writes before the image data. Returns an empty string or what went wrong.
std::string encodePngHeader(int width, int height, std::span<const std::uint8_t, 768> palette,
                            std::vector<std::uint8_t>& out);

// The 8-bit RGB PNG file of a picture (a screenshot of the window), appended to out. Returns an
// empty string or what went wrong.
std::string encodeRgbPng(const RgbImage& image, std::vector<std::uint8_t>& out);

}  // namespace intro::media
