// Pictures and font sheets as PNG files with a palette (libpng).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace intro::tools {

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;         // width * height palette indexes, row by row
  std::array<std::uint8_t, 768> palette{};  // 8-bit R, G, B of up to 256 colours
  int colours = 0;                          // palette entries in use (from the file)
  bool paletted = true;                     // the file has a palette (not grey or RGB)
};

// Writes an 8-bit palette PNG with all 256 palette entries (or `colours` of them when fewer).
// Returns an error message, empty on success.
std::string writeIndexedPng(const std::string& path, const IndexedImage& image);

// Reads a PNG. A palette image keeps its indexes and palette; any other (grey, RGB, with or
// without alpha) is given a palette of its colours in order of first appearance, and more than
// 256 colours is an error. Alpha is ignored.
struct PngReadResult {
  IndexedImage image;
  std::string error;  // empty on success
};
PngReadResult readPng(const std::string& path);

}  // namespace intro::tools
