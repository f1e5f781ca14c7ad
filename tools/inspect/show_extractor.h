// `intro extract`: a show taken apart into files a person can look at and change (the picture and
// the bank fonts as PNG, the script and the tune as text) and a show description from which
// `intro build` makes the same payload again, byte for byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "description/indexed_png.h"
#include "files/output_folder.h"
#include "payload/payload_image.h"

namespace intro::inspect {

inline constexpr const char* kDescriptionFileName = "show.txt";

// The files written, description last, or what went wrong.
using ExtractResult = std::variant<std::vector<std::string>, std::string>;

// Writes into dir, which is made when missing (with the folders above it). A folder that holds
// anything is written into only with force, and then only the files of these names are replaced
// (files/output_folder.h: all together at the end, or none; announce tells of them just before
// they land). showName goes into the description's first comment.
ExtractResult extractShow(const payload::PayloadImage& image, const std::filesystem::path& dir,
                          const std::string& showName, bool force = false,
                          const files::OutputFolder::Announcement& announce = {});

// A bank font as a sheet of 16 x 16 glyphs, 8 pixels wide and `height` rows high.
description::IndexedImage fontSheet(std::span<const std::uint8_t> font, int height);

}  // namespace intro::inspect
