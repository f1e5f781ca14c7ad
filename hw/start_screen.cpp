#include "hw/start_screen.h"

#include <string>
#include <vector>

namespace intro::hw {

namespace {

constexpr std::size_t kColumns = 80;
constexpr std::size_t kRows = 25;
constexpr std::uint8_t kLightGreyOnBlack = 0x07;

}  // namespace

TextScreenBytes makeDosPromptScreen(std::string_view command) {
  const std::vector<std::string> lines = {
      "",
      "C:\\>cd \\SHOWS",
      "",
      "C:\\SHOWS>dir /w",
      "",
      " Volume in drive C has no label",
      " Directory of C:\\SHOWS",
      "",
      "[.]            [..]           INTRO.EXE      README.TXT",
      "        2 file(s)     135,210 bytes",
      "                   21,430,272 bytes free",
      "",
      "C:\\SHOWS>" + std::string(command),
  };
  // Lines longer than the screen is wide go on in the next row, as DOS writes them; when the rows
  // run out the screen has scrolled, so the last 25 stay.
  std::vector<std::string> rows;
  for (const std::string& line : lines) {
    std::size_t at = 0;
    do {
      rows.push_back(line.substr(at, kColumns));
      at += kColumns;
    } while (at < line.size());
  }
  const std::size_t firstShown = rows.size() > kRows ? rows.size() - kRows : 0;

  TextScreenBytes s{};
  for (std::size_t i = 0; i < s.size(); i += 2) {
    s[i] = ' ';
    s[i + 1] = kLightGreyOnBlack;
  }
  for (std::size_t row = 0; row + firstShown < rows.size(); ++row) {
    const std::string& text = rows[row + firstShown];
    for (std::size_t col = 0; col < text.size(); ++col)
      s[2 * (kColumns * row + col)] = static_cast<std::uint8_t>(text[col]);
  }
  return s;
}

}  // namespace intro::hw
