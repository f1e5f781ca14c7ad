#include "description/script_file.h"

#include <algorithm>
#include <cstdio>

#include "description/script_reading.h"
#include "files/printable.h"

namespace intro::description {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string_view withoutByteOrderMark(std::string_view text) {
  return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

std::variant<std::vector<std::uint8_t>, TextError> parseScriptText(
    std::string_view text, std::vector<TextPosition>* positions) {
  text = withoutByteOrderMark(text);
  std::vector<std::uint8_t> out;
  int line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t before = out.size();
    const TextPosition here{line, static_cast<int>(i - lineStart) + 1};
    if (c == '#' && i == lineStart) {
      // A comment line: it and its line break are not part of the script.
      while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
    } else if (c == '\n') {
      ++line;
      lineStart = i + 1;
    } else if (c == '\r') {
      // part of a CR LF line break
    } else if (c == '\\') {
      if (i + 1 < text.size() && text[i + 1] == '\\') {
        out.push_back('\\');
        ++i;
      } else if (i + 3 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
                 hexDigit(text[i + 2]) >= 0 && hexDigit(text[i + 3]) >= 0) {
        out.push_back(
            static_cast<std::uint8_t>(hexDigit(text[i + 2]) * 16 + hexDigit(text[i + 3])));
        i += 3;
      } else {
        // The text as written, up to the four bytes a "\xHH" takes.
        const std::string written = files::printable(std::string(text.substr(i, 4)));
        return TextError{line,
                         "\"" + written +
                             "\": a backslash starts \"\\\\\" (a backslash) or \"\\xHH\" (a "
                             "byte in hexadecimal, two of the digits 0 to 9 and A to F)",
                         here.column};
      }
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", c);
      return TextError{line,
                       std::string("byte ") + hex +
                           " is not printable ASCII; write it as \\xHH (character codes "
                           "above 127 select the font's glyphs of that code)",
                       here.column};
    } else {
      out.push_back(c);
    }
    if (positions && out.size() > before) positions->push_back(here);
  }
  return out;
}

std::string scriptToText(std::span<const std::uint8_t> script) {
  std::size_t used = script.size();
  while (used > 0 && script[used - 1] == 0) --used;
  std::string out;
  std::size_t lineLength = 0;
  constexpr std::size_t kLongLine = 72;
  bool inBrackets = false;
  for (std::size_t i = 0; i < used; ++i) {
    // A long line is wrapped between words (in front of a space, which an editor keeps) or after
    // a command, never inside a word or a command.
    if (script[i] == '[') inBrackets = true;
    if (lineLength >= kLongLine && script[i] == ' ' && !inBrackets) {
      out += '\n';
      lineLength = 0;
    }
    // A "#" at the start of a line would make it a comment.
    const std::string piece =
        lineLength == 0 && script[i] == '#' ? "\\x23" : escapeScriptBytes(script.subspan(i, 1));
    out += piece;
    lineLength += piece.size();
    const bool endMarker = i >= 4 && script[i] == ']' && script[i - 1] == 'D' &&
                           script[i - 2] == 'N' && script[i - 3] == 'E' && script[i - 4] == '[';
    if (script[i] == ']') inBrackets = false;
    if (endMarker || (lineLength >= kLongLine && script[i] == ']')) {
      out += '\n';
      lineLength = 0;
    }
  }
  if (lineLength > 0) out += '\n';
  return out;
}

}  // namespace intro::description
