// The show the core plays: the content the front end names (a payload image, a DOS program file
// that ends with one, or a show description built in memory from the files beside it), or without
// content the built-in show, each starting from the DOS prompt on which its command was typed, as
// on the command line.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "contract/loaded_show.h"

namespace intro::libretro {

// path null or empty: the built-in show. Otherwise the show, or one line that says why the file
// is no show (naming it, or for a description its file and line).
std::variant<contract::LoadedShow, std::string> loadContent(const char* path);

// What identifies a show's runs: the CRC-32 of its payload image and its start screen.
std::uint32_t showCrc(const contract::LoadedShow& show);

}  // namespace intro::libretro
