// How a show description's text is read, the one way every setting is: its lines (LF, CR LF
// and a lone CR all end one), its keys in one spelling and its numbers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace intro::description {

struct DescriptionLine {
  int number = 0;         // from 1
  std::string_view text;  // without its end of line
};
std::vector<DescriptionLine> descriptionLines(std::string_view text);

// A number: an optional minus and digits, decimal or hexadecimal after "0x", nothing else
// ("--5", "+5", "0x", "5 5" and "5." are none). Leading zeros change nothing.
std::optional<long> parseNumber(std::string_view text);

// A key in its one spelling, so that one setting cannot be written twice under two spellings:
// its words split by one space, and a word that is a number as the number ("slot  00" is
// "slot 0", "bankFont 007" is "bankFont 7").
std::string canonicalKey(std::string_view key);

// Where the first control byte of text is (0 to 31 but the tab, and 127: a NUL would cut a file
// name short), or npos.
std::size_t controlByteIn(std::string_view text);

}  // namespace intro::description
