// Palette PNG files of pictures and font sheets through libpng: reading any PNG into palette
// indexes, and writing one with a palette.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace intro::media {

struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;         // width * height palette indexes, row by row
  std::array<std::uint8_t, 768> palette{};  // 8-bit R, G, B of up to 256 colours
  int colours = 0;                          // palette entries in use (from the file)
  bool paletted = true;                     // the file has a palette (not grey or RGB)
};

// An 8-bit palette PNG with all 256 palette entries (or `colours` of them when fewer), in out.
// Returns an error message, empty on success.
std::string encodeIndexedPng(const PngImage& image, std::vector<std::uint8_t>& out);

// A pixel is light when its red + green + blue (8 bits each) reach this: half of white, as font
// sheets count their set pixels.
inline constexpr int kLightSum = 384;

// How a PNG without a palette is read. Exact: it is given a palette of its colours in order of
// first appearance, and more than 256 colours is an error. LightOrDark: every pixel becomes
// colour 0 (black) or, when light, colour 1 (white), however many colours it has; this is all a
// font sheet needs, and an anti-aliased sheet has many.
enum class PngColours { Exact, LightOrDark };

// The largest picture a read takes, and the rule a larger one breaks ("the picture must be 320 x
// 200 pixels"): it is refused from its header, before any of its image data is inflated, with
// the rule and its size ("; this one is 640 x 480").
struct PngLimits {
  int maxWidth = 4096;
  int maxHeight = 4096;
  const char* rule = "a picture is at most 4096 x 4096 pixels";
};

// Reads a PNG. A palette image keeps its indexes and palette; any other (grey, RGB, with or
// without alpha) is read as `colours` says. Alpha is ignored. Only the header, the palette and
// the image data are read: every other chunk is skipped unread, and one longer than 1 MiB is
// refused. The memory and the time a read takes are bounded by the limits, whatever the file
// claims.
using PngReadResult = std::variant<PngImage, std::string>;  // the image, or what is wrong
// Error messages do not name the file.
PngReadResult decodePng(std::span<const std::uint8_t> file, PngColours colours = PngColours::Exact,
                        const PngLimits& limits = {});

// The version of libpng the program was built with ("1.6.39").
const char* pngLibraryVersion();

}  // namespace intro::media
