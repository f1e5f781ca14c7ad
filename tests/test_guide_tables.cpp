// The guide's tables of choices are the player's own tables: the effects in the player's words,
// the script commands with their arguments as the command table gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "effects/effect_tables.h"
#include "scroller/script_language.h"

#ifndef INTRO_SOURCE_DIR
#error "the tests need INTRO_SOURCE_DIR, the source tree, for the guide"
#endif

namespace intro {
namespace {

// The rows of the guide's table whose header line starts with `header`, each split into its
// cells.
std::vector<std::vector<std::string>> guideTable(const std::string& header) {
  std::ifstream in(std::string(INTRO_SOURCE_DIR) + "/docs/authoring.md");
  std::vector<std::vector<std::string>> rows;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!inside) {
      inside = line.rfind(header, 0) == 0;
      continue;
    }
    if (line.rfind("|---", 0) == 0) continue;
    if (line.empty() || line[0] != '|') break;
    std::vector<std::string> cells;
    std::size_t start = 1;
    for (std::size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1) {
      std::string cell = line.substr(start, bar - start);
      cell.erase(0, cell.find_first_not_of(' '));
      cell.erase(cell.find_last_not_of(' ') + 1);
      cells.push_back(cell);
    }
    rows.push_back(cells);
  }
  return rows;
}

constexpr const char* kNoEntrance = "(not an entrance)";

TEST(EffectTables, TheGuidesTablesAreThePlayersOwn) {
  const auto start = guideTable("| startEffect |");
  ASSERT_EQ(start.size(), effects::kStartEffects.size());
  for (const auto& e : effects::kStartEffects) {
    const auto& row = start[static_cast<std::size_t>(e.number)];
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[0], std::to_string(e.number));
    EXPECT_EQ(row[1], e.words);
  }
  const auto transitions = guideTable("| number | entranceEffect");
  ASSERT_EQ(transitions.size(), effects::kPictureTransitions.size());
  for (const auto& t : effects::kPictureTransitions) {
    const auto& row = transitions[static_cast<std::size_t>(t.number)];
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0], std::to_string(t.number));
    EXPECT_EQ(row[1], t.mayBeEntrance() ? std::string(t.entrance) : kNoEntrance);
    EXPECT_EQ(row[2], t.exit);
  }
}

// The arguments of a command as the guide writes them: in order, each run of arguments of one width
// followed by the width ("first colour, last colour (bytes)"), a run of one name counted ("eight
// colours (words)"), and Tg's colours after its pattern.
std::string argumentsInWords(const scroller::ScriptCommand& c) {
  static constexpr const char* kCounts[] = {"",     "",    "two",   "three", "four",
                                            "five", "six", "seven", "eight"};
  std::string out;
  const auto& args = c.arguments;
  for (std::size_t i = 0; i < args.size();) {
    std::size_t end = i;
    while (end < args.size() && args[end].width == args[i].width) ++end;
    const bool oneName =
        end - i > 1 && std::all_of(args.begin() + i, args.begin() + end,
                                   [&](const auto& a) { return a.name == args[i].name; });
    std::string names;
    if (oneName) {
      names = std::string(kCounts[end - i]) + " " + std::string(args[i].name) + "s";
    } else {
      for (std::size_t k = i; k < end; ++k)
        names += (k > i ? ", " : "") + std::string(args[k].name);
    }
    std::replace(names.begin(), names.end(), '-', ' ');
    const bool byte = args[i].width == scroller::ArgumentWidth::Byte;
    const std::string width = end - i > 1 ? (byte ? "bytes" : "words") : (byte ? "byte" : "word");
    out += (out.empty() ? "" : ", ") + names + " (" + width + ")";
    i = end;
  }
  if (c.coloursFollow) out += ", then its colours (bytes)";
  return out;
}

TEST(GuideTables, TheCommandsAreThePlayersWithTheirArguments) {
  const auto rows = guideTable("| command | arguments |");
  std::vector<std::string> listed;
  for (const auto& row : rows) {
    ASSERT_GE(row.size(), 2u);
    // "`Tl`, `Tr`": commands that take the same arguments share a row.
    for (std::size_t tick = row[0].find('`'); tick != std::string::npos;
         tick = row[0].find('`', row[0].find('`', tick + 1) + 1)) {
      const std::string name = row[0].substr(tick + 1, row[0].find('`', tick + 1) - tick - 1);
      listed.push_back(name);
      const int index = name.size() == 2 ? scroller::findCommand(name[0], name[1])
                                         : scroller::findCommand(name[0], ' ');
      ASSERT_GE(index, 0) << name << " is no command of the player";
      const auto& c = scroller::kCommands[static_cast<std::size_t>(index)];
      EXPECT_EQ(c.name, name);
      EXPECT_EQ(row[1], argumentsInWords(c)) << name;
    }
  }
  std::vector<std::string> all;
  for (const auto& c : scroller::kCommands) all.emplace_back(c.name);
  std::sort(listed.begin(), listed.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(listed, all) << "every command of the player, once";
}

}  // namespace
}  // namespace intro
