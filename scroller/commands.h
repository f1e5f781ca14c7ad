// The script's command table: the group letters, each group's sub-letters and the operation each
// letter selects. A command's operation reads its own arguments (readNumber) and applies them;
// the script reader reads the separator before it and the closing "]" after it.
#pragma once

#include <array>
#include <span>

#include "context/show_context.h"

namespace intro::scroller {

using Command = void (*)(ShowContext&);

struct CommandGroup {
  // The group's sub-letters, NUL-terminated, parallel to commands; nullptr for a group that is
  // a command by itself (M), whose one operation is commands[0].
  const char* subLetters;
  std::span<const Command> commands;
};

// "CMPTS", NUL-terminated, parallel to kCommandGroups.
extern const char kGroupLetters[];
extern const std::array<CommandGroup, 5> kCommandGroups;

}  // namespace intro::scroller
