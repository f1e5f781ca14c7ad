#include "hw/start_screen.h"

#include <string>
#include <vector>

namespace intro::hw {

TextScreenBytes makeDosPromptScreen(std::string_view command) {
  TextScreenBytes s{};
  for (std::size_t i = 0; i < s.size(); i += 2) {
    s[i] = ' ';
    s[i + 1] = 0x07;  // light grey on black
  }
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
  for (std::size_t row = 0; row < lines.size() && row < 25; ++row)
    for (std::size_t col = 0; col < lines[row].size() && col < 80; ++col)
      s[2 * (80 * row + col)] = static_cast<std::uint8_t>(lines[row][col]);
  return s;
}

}  // namespace intro::hw
