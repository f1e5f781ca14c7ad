// The script as a text file a person edits. Line breaks only lay the text out and are not part of
// the script; a line that starts with "#" is a comment; printable ASCII stands for itself; "\\" is
// a backslash and "\xHH" any byte (a line break in the script is "\x0A", a "#" that starts a line
// "\x23").
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace intro::description {

struct TextError {
  int line = 0;
  std::string message;
  int column = 0;  // from 1; 0 for the line as a whole
};

// Where a script byte came from in the file: line and column from 1 (a "\xHH" byte at its
// backslash).
struct TextPosition {
  int line = 0;
  int column = 0;
};

// With `positions`, also where each byte of the script stands in the text.
std::variant<std::vector<std::uint8_t>, TextError> parseScriptText(
    std::string_view text, std::vector<TextPosition>* positions = nullptr);

// The text without a UTF-8 byte-order mark at its start (which some editors write).
std::string_view withoutByteOrderMark(std::string_view text);

// The script's bytes as such a file, trailing zero bytes left out (the builder fills the rest of
// the 7,000 bytes with zeros); lines end after an end marker, and a long line is wrapped in front
// of a space or after a command, never inside a word.
std::string scriptToText(std::span<const std::uint8_t> script);

}  // namespace intro::description
