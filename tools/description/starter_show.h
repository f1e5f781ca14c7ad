// `intro new DIR`: a starter show to change into one's own: an indexed picture (a sky, a sun and a
// sea whose colours roll), a commented script with a handful of commands, a short tune and a
// show.txt that lists every key with a comment and its default. It builds, checks clean and plays.
#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "files/output_folder.h"

namespace intro::description {

// The files written, in order, or what went wrong.
using StarterResult = std::variant<std::vector<std::string>, std::string>;

// Writes into dir, which must not exist yet or be empty (nothing is overwritten): all the files
// together at the end, or none (files/output_folder.h; announce tells of them just before they
// land).
StarterResult writeStarterShow(const std::filesystem::path& dir,
                               const files::OutputFolder::Announcement& announce = {});

}  // namespace intro::description
