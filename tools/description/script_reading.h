// A reading of a show's script without running it: what the script reader meets on one pass from
// the first byte, item by item (characters, commands with their arguments, the end marker), by the
// same grammar the player follows. The show tools list, check and describe scripts from it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace intro::description {

struct ScriptArgument {
  std::uint16_t value = 0;     // as the player takes it (digits of the first five bytes)
  std::size_t pos = 0;         // index of the field's first byte
  std::size_t fieldBytes = 0;  // bytes in front of the field's "," or "]"
};

enum class ScriptItemKind {
  Character,  // a character to draw (also "[[" and what a broken "[E..." or "[X" leaves)
  Command,    // a command with its arguments
  Ignored,    // "[", a group letter and a sub-letter that is not in the group: dropped
  EndMarker,  // "[END]"
  RanOff,     // the reading went past the last byte without meeting an end marker
};

struct ScriptItem {
  ScriptItemKind kind = ScriptItemKind::Character;
  std::size_t pos = 0;     // index of the item's first byte
  std::size_t length = 0;  // bytes it takes
  std::uint8_t character = 0;
  std::string name;  // "Tf", "M", ... for commands; "Tq" for an ignored one
  std::vector<ScriptArgument> arguments;
};

struct ScriptReading {
  std::vector<ScriptItem> items;
  bool endMarkerReached = false;
};

// Reads one pass, from byte 0 to the end marker. Bytes past the end of the script read as "]",
// as in the player, and end the pass with a RanOff item. patternLengths gives Tg its colour count.
ScriptReading readScript(std::span<const std::uint8_t> script,
                         std::span<const std::uint8_t> patternLengths);

// What the player's command table (scroller/script_language.h) says of a command, by name:
// the sub-letters of a group, in the player's order ("" for M and for any other byte);
std::string_view subLetters(char group);
// the argument count (Tg: 1, its colours come on top, as many as its pattern's length says);
int fixedArgumentCount(std::string_view command);
// whether argument i is a byte (only its low 8 bits are used) rather than a word;
bool argumentIsByte(std::string_view command, std::size_t i);
// what argument i stands for, in a word ("slot", "colour").
std::string_view argumentName(std::string_view command, std::size_t i);

// One line in words for a command and its arguments ("Tf 1: font 1 (BIOS 8x14)").
std::string describeCommand(const ScriptItem& command);

// Script bytes as text a person can read and edit: printable ASCII as it is, "\\" for a backslash
// and "\xHH" for every other byte.
std::string escapeScriptBytes(std::span<const std::uint8_t> bytes);

}  // namespace intro::description
