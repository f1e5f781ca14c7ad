// Pictures and font sheets as PNG files with a palette, read from and written to files (the PNG
// coding itself is media/png_reader.h's).
#pragma once

#include <cstdint>
#include <string>

#include "media/png_reader.h"

namespace intro::description {

using media::decodePng;
using media::encodeIndexedPng;
using IndexedImage = media::PngImage;
using media::kLightSum;
using media::PngColours;
using media::PngLimits;
using media::PngReadResult;

// The same as encodeIndexedPng, written to path (files/output_file.h: an existing file is
// replaced only with force). Returns a message that names the file, empty on success.
std::string writeIndexedPng(const std::string& path, const IndexedImage& image, bool force = false);

// Pictures are 320 x 200 and font sheets smaller: a larger PNG file is refused unread.
inline constexpr std::uint64_t kMaxPngFileBytes = 16u << 20;

// What a picture and a font sheet can be (16 glyphs of 8 pixels across, 16 rows of glyphs of up
// to 16 pixels), and what a larger one is told.
inline constexpr PngLimits kPictureLimits{320, 200, "the picture must be 320 x 200 pixels"};
inline constexpr PngLimits kFontSheetLimits{
    128, 256,
    "a font sheet is 128 pixels wide (16 glyphs of 8) and 16 rows of glyphs of 1 to 16 pixels "
    "high"};

// The file is read as files/input_file.h reads every input; error messages do not name it.
PngReadResult readPng(const std::string& path, PngColours colours = PngColours::Exact,
                      const PngLimits& limits = kPictureLimits);

}  // namespace intro::description
