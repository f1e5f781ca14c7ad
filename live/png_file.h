// Writing a screenshot as a PNG file.
#pragma once

#include <string>

#include "media/refresh_image.h"

namespace intro::live {

// Writes an 8-bit RGB PNG. On failure returns false and says why.
bool writePng(const std::string& path, const media::RgbImage& image, std::string& why);

// The first of intro-screenshot-0001.png, -0002.png, ... in `folder` that does not exist yet.
std::string nextScreenshotPath(const std::string& folder);

}  // namespace intro::live
