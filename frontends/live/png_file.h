// Writing a screenshot as a PNG file.
#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "media/refresh_image.h"

namespace intro::live {

// Writes an 8-bit RGB PNG through files/output_file.h (an existing file is replaced only with
// force). Returns an empty string, or a message that names the file.
std::string writePng(const std::string& path, const media::RgbImage& image, bool force);

// Writes the picture as the first of intro-screenshot-0001.png, -0002.png, ... in `folder` that
// does not exist yet; a name taken meanwhile is skipped, so that no file is ever replaced.
// Returns the path written, or a message that names the file.
std::variant<std::filesystem::path, std::string> saveNumberedScreenshot(
    const std::string& folder, const media::RgbImage& image);

}  // namespace intro::live
