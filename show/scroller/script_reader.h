// The script reader: takes the bytes of scriptText one by one, carries out the bracketed commands
// in front of each character and hands the band the character to draw.
#pragma once

#include <cstdint>

#include "context/show_context.h"

namespace intro::scroller {

// What processCommands gives back: the character to draw, or the end marker.
struct ScriptChar {
  std::uint8_t ch = 0;
  bool end = false;
};

// Adds 1 to textPos (16 bits) and returns the script byte there.
std::uint8_t readScriptChar(context::ShowContext& ctx);

// Whether the last read went past the end of scriptText.
bool readPastScriptEnd(const context::ShowContext& ctx);

// Looks a letter up in a NUL-terminated letter list; a NUL letter is never found.
struct LetterMatch {
  bool found = false;
  int index = 0;
};
LetterMatch findLetter(std::uint8_t letter, const char* list);

// One numeric argument: its bytes up to and including "," or "]" go into numberBuffer, a closing
// "]" is given back to the script, and the value of the leading digits is returned.
std::uint16_t readNumber(context::ShowContext& ctx);
// The value of the decimal digits at the start of numberBuffer (16 bits).
std::uint16_t parseNumber(const context::ShowContext& ctx);

// Carries out the commands in front of ch (the byte just read) and returns the character that
// follows them, or the end marker.
ScriptChar processCommands(context::ShowContext& ctx, std::uint8_t ch);

}  // namespace intro::scroller
