// What each script command does: one operation per entry of kCommands (script_language.h), in
// the same order. The script reader reads a command's arguments by the table (a byte argument
// already cut to its low 8 bits, Tg's colours after its pattern number), hands them to the
// operation and reads the closing "]" after it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "context/show_context.h"
#include "scroller/script_language.h"

namespace intro::scroller {

using Command = void (*)(ShowContext&, std::span<const std::uint16_t> arguments);

extern const std::array<Command, kCommands.size()> kCommandOperations;

}  // namespace intro::scroller
