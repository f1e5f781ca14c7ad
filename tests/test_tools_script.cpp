// The tools' reading of a script follows the reader's grammar, and the script file format keeps
// every byte.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "description/script_file.h"
#include "description/script_reading.h"
#include "payload/payload_builder.h"

namespace intro::description {
namespace {

// One pass as a compact text: characters as they are, commands as {Name a,b}, dropped groups as
// <Name>, the end marker as $, running off the end as !.
std::string summarise(std::string_view script) {
  std::vector<std::uint8_t> bytes(script.begin(), script.end());
  const payload::PayloadImage shipped = payload::makeShippedPayload();
  const auto reading = description::readScript(bytes, shipped.span(payload::field::patternLengths));
  std::string s;
  for (const auto& item : reading.items) {
    switch (item.kind) {
      case description::ScriptItemKind::Character:
        s += static_cast<char>(item.character);
        break;
      case description::ScriptItemKind::EndMarker:
        s += "$";
        break;
      case description::ScriptItemKind::RanOff:
        s += "!";
        break;
      case description::ScriptItemKind::Ignored:
        s += "<" + item.name + ">";
        break;
      case description::ScriptItemKind::Command: {
        s += "{" + item.name;
        for (std::size_t i = 0; i < item.arguments.size(); ++i)
          s += (i ? "," : " ") + std::to_string(item.arguments[i].value);
        s += "}";
        break;
      }
    }
  }
  return s;
}

TEST(ScriptReading, FollowsTheGrammar) {
  struct Case {
    const char* script;
    const char* reading;
  };
  const Case cases[] = {
      {"[END]", "$"},
      {"AB[END]", "AB$"},
      {"[[END]", "[END]!"},  // a doubled bracket: the end marker is text
      {"[EX[END]", "X$"},
      {"[ENX[END]", "X$"},
      {"[ENDX[END]", "X$"},
      {"[EN][END]", "]$"},
      {"[Q[END]", "Q$"},  // no group letter: the bracket is dropped
      {"[Tc 5][Sb 1]A[END]", "{Tc 5}{Sb 1}A$"},
      {"[Tf 1][END]", "{Tf 1}$"},
      {"[Cc 3,16,31,0,2]A[END]", "{Cc 3,16,31,0,2}A$"},
      {"[Cs 1, 5]A[END]", "{Cs 1,0}A$"},  // a space after the comma: the value is 0
      {"[Tf 1,]A[END]", "{Tf 1}A$"},      // a trailing comma is harmless
      {"[M1]A,B]C[END]", "{M 0}]C$"},  // no separator: the field runs on to ",", the close eats B
      {"[Tq]A[END]", "<Tq>]A$"},       // a sub-letter the group lacks
      {"[Ti 1]A,x]B[END]", "{Ti 1,0}]B$"},   // too few: "]" starts the next field
      {"[Tf 1,2]X[END]", "{Tf 1}]X$"},       // too many: the close takes "2", its "]" is drawn
      {"[Tf 012345]A[END]", "{Tf 1234}A$"},  // five bytes kept, the rest dropped
      {"[Ts 2][Ts 3][END]", "{Ts 2}{Ts 3}$"},
      {"[Tg 2,1,2,3,4,5,6,7,8]A[END]", "{Tg 2,1,2,3,4,5,6,7,8}A$"},  // pattern 2 takes 8 colours
      {"no end", "no end!"},
      {"[Tf 1", "{Tf 1}!"},
  };
  for (const Case& c : cases) EXPECT_EQ(summarise(c.script), c.reading) << c.script;
}

TEST(ScriptReading, TgReadsAsManyColoursAsThePatternLength) {
  std::string script = "[Tg 4";
  for (int i = 0; i < 38; ++i) script += "," + std::to_string(i);
  script += "]Z[END]";
  const std::string reading = summarise(script);
  EXPECT_EQ(reading.substr(reading.size() - 3), "}Z$");
  EXPECT_EQ(std::count(reading.begin(), reading.end(), ','), 38);
}

TEST(ScriptFile, ParsesEscapesAndDropsLineBreaks) {
  struct Case {
    const char* text;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"AB\nC\r\nD", {'A', 'B', 'C', 'D'}},
      {"\\\\x", {'\\', 'x'}},
      {"\\x0A\\xff\\x00", {0x0A, 0xFF, 0x00}},
  };
  for (const Case& c : cases) {
    auto parsed = description::parseScriptText(c.text);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(parsed)) << c.text;
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(parsed), c.bytes) << c.text;
  }
}

TEST(ScriptFile, RefusesWhatIsNotPlainText) {
  struct Case {
    const char* text;
    int line, column;
    const char* says;
  };
  const Case cases[] = {{"ok\n\tno", 2, 1, "byte 0x09"},
                        {"caf\xC3\xA9", 1, 4, "byte 0xC3"},
                        {"a\n\nb\\q", 3, 2, "\"\\q\": a backslash starts"},
                        {"\\x4", 1, 1, "\"\\x4\""},
                        {"[Tc 1]\\xZZ hello", 1, 7, "\"\\xZZ\": a backslash starts"}};
  for (const Case& c : cases) {
    auto parsed = description::parseScriptText(c.text);
    ASSERT_TRUE(std::holds_alternative<description::TextError>(parsed)) << c.text;
    const description::TextError& e = std::get<description::TextError>(parsed);
    EXPECT_EQ(e.line, c.line) << c.text;
    EXPECT_EQ(e.column, c.column) << c.text;
    EXPECT_NE(e.message.find(c.says), std::string::npos) << c.text << ": " << e.message;
  }
}

TEST(ScriptFile, EveryByteSurvivesTheTextForm) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> script(payload::kScriptSize);
  for (auto& b : script) b = static_cast<std::uint8_t>(random());
  script.back() = 1;  // trailing zeros are left out of the file; keep the length whole here
  auto parsed = description::parseScriptText(description::scriptToText(script));
  ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(parsed));
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(parsed), script);
}

}  // namespace
TEST(ScriptFile, LongLinesWrapBetweenWordsOnly) {
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += "word" + std::to_string(i) + " [Tc " + std::to_string(i) + "]";
  text += "[END]";
  const std::vector<std::uint8_t> script(text.begin(), text.end());
  const std::string file = description::scriptToText(script);
  for (std::size_t at = file.find('\n'); at + 1 < file.size(); at = file.find('\n', at + 1)) {
    const char before = file[at - 1], after = file[at + 1];
    EXPECT_TRUE(after == ' ' || before == ']')
        << "a line ends inside a word or command: " << file.substr(at - 10, 20);
  }
  auto parsed = description::parseScriptText(file);
  ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(parsed));
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(parsed), script);
}

TEST(ScriptFile, ACommentLineIsNotPartOfTheScript) {
  auto parsed = description::parseScriptText(
      "# a comment [Tc 5]\nHello # not a comment\n#another\r\n[END]\n");
  ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(parsed));
  const auto& bytes = std::get<std::vector<std::uint8_t>>(parsed);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Hello # not a comment[END]");
  // A "#" that the script itself starts a line with is written so that it stays a character.
  const std::string hash = "#1[END]";
  const std::string file =
      description::scriptToText(std::vector<std::uint8_t>(hash.begin(), hash.end()));
  EXPECT_EQ(file.rfind("\\x23", 0), 0u) << file;
}

}  // namespace intro::description
