// The text screen that the show starts from: what a DOS user saw when typing the command.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace intro::hw {

using TextScreenBytes = std::array<std::uint8_t, 4000>;

// An 80 x 25 colour text screen (character, attribute pairs) with a DOS-style prompt on which
// `command` has just been typed, and the lines a user would have seen above it. A command longer
// than a row goes on in the rows below, and the screen scrolls when it needs more than 25 rows.
TextScreenBytes makeDosPromptScreen(std::string_view command);

}  // namespace intro::hw
