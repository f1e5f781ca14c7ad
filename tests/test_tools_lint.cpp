// `intro check` on a show description: every typo that visibly breaks a show is an error at the
// script file's line and column, with the command as written; what is likely a mistake but may be
// meant is a warning; a clean show has nothing to say.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "description/indexed_png.h"
#include "description/show_lint.h"
#include "test_folder.h"

namespace intro::description {
namespace {

namespace fs = std::filesystem;

class Lint : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = intro::testing::testFolder("intro-lint");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // A picture in colours 1 to 4, with a palette of 16 colours.
    IndexedImage img;
    img.width = 320;
    img.height = 200;
    img.colours = 16;
    img.pixels.assign(320 * 200, 0);
    for (std::size_t i = 0; i < img.pixels.size(); ++i)
      img.pixels[i] = static_cast<std::uint8_t>(1 + i % 4);
    for (int i = 0; i < 48; ++i) img.palette[static_cast<std::size_t>(i)] = 200;
    ASSERT_EQ(description::writeIndexedPng((dir_ / "picture.png").string(), img), "");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  description::LintResult lint(const std::string& script, const std::string& extra = "") {
    write("script.txt", script);
    write("show.txt", "picture = picture.png\nscript = script.txt\n" + extra);
    return description::lintDescription(dir_ / "show.txt");
  }
  static std::string all(const description::LintResult& r) {
    std::string s;
    for (const auto& m : r.messages) s += m.text() + "\n";
    return s;
  }
  std::string script() const { return (dir_ / "script.txt").string(); }
  fs::path dir_;
};

TEST_F(Lint, ACleanShowHasNothingToSay) {
  const auto r = lint(
      "# A comment [Tc 1]\nHello [Tc 2][Ti 1,3]world [Tg 2,1,2,3,4,1,2,3,4][Cc 0,1,4,0,2]\n"
      "# the tune\n#\n[M 1][END]\n",
      "slot 1 = first 2, last 3, delay 4, mode up\nmaskColours = 3, 300, 300, 300, 300, 300, "
      "300, 300\n");
  EXPECT_EQ(all(r), "");
  EXPECT_TRUE(r.image.has_value());
}

// Each typo on line 2, after two characters; the first message is the error at that place.
struct Typo {
  const char* script;
  const char* command;  // the command as the message shows it
  const char* says;     // a part of what it says
};

class LintTypo : public Lint, public ::testing::WithParamInterface<Typo> {};

TEST_P(LintTypo, IsAnErrorAtItsLineAndColumn) {
  const Typo& t = GetParam();
  const auto r = lint(std::string("Hello\nab") + t.script + " end [Tc 2]x[END]\n");
  ASSERT_FALSE(r.messages.empty()) << t.script;
  const description::LintMessage& m = r.messages.front();
  EXPECT_EQ(m.level, description::LintLevel::Error) << m.text();
  EXPECT_EQ(m.file, script());
  EXPECT_EQ(m.line, 2) << m.text();
  EXPECT_EQ(m.column, 3) << m.text();
  EXPECT_EQ(m.command, t.command) << m.text();
  EXPECT_NE(m.message.find(t.says), std::string::npos) << m.text();
  EXPECT_TRUE(r.hasErrors());
}

INSTANTIATE_TEST_SUITE_P(
    EveryTypo, LintTypo,
    ::testing::Values(
        Typo{"[Xx 1]", "[Xx 1]", "\"[X\" is no command"}, Typo{"[tc 2]", "[tc 2]", "in capitals"},
        Typo{"[tc 2]", "[tc 2]", "\"[t\" is no command (did you mean Tc?)"},
        Typo{"[TC 2]", "[TC 2]", "\"TC\" is no command (did you mean Tc?)"},
        Typo{"[ Tc 1 ]", "[ Tc 1 ]", "no space"},
        Typo{"[Tc 1,2,3]", "[Tc 1,2,3]", "draws \",3]\" as text"},
        Typo{"[Tc one]", "[Tc one]", "\"one\" is not a number"},
        Typo{"[Tc 999]", "[Tc 999]", "999 does not fit in the colour, a byte"},
        Typo{"[Tc] there [Tc 2]", "[Tc] there [Tc 2]", "takes 1 argument (colour)"},
        Typo{"[Tq 1]", "[Tq 1]", "the T commands are Tf, Td"},
        Typo{"[Cs 1]", "[Cs 1] end [Tc 2]", "takes 2 arguments (slot, delay); 1 given"},
        Typo{"[Cs 1, 5]", "[Cs 1, 5]", "no spaces"},
        Typo{"[Cc 1,,2,3,4]", "[Cc 1,,2,3,4] end [Tc 2]", "an empty field for the first colour"},
        Typo{"[Tf ]", "[Tf ] end [Tc 2]", "0 given"},
        Typo{"[M1]", "[M1] end [Tc 2]", "no separator after \"M\""},
        Typo{"[Tc 12345]", "[Tc 12345]", "more than 4 digits"},
        Typo{"[Sw 5", "[Sw 5 end [Tc 2]", "runs on into the text"},
        Typo{"[EN]", "[EN]", "an end marker taken apart"},
        Typo{"[ENDX", "[ENDX end [Tc 2]", "draws \"X\""},
        Typo{"[Tf 9]", "[Tf 9]", "font 9 is outside 0 to 7"},
        Typo{"[Cc 16,1,2,0,1]", "[Cc 16,1,2,0,1]", "slot 16 is outside 0 to 15"}));

TEST_F(Lint, AnEndMarkerSwallowedIsReportedAtTheCommandThatSwallowsIt) {
  const auto r = lint("Hello\n[Tc] there\n[END]\n");
  ASSERT_GE(r.messages.size(), 2u) << all(r);
  EXPECT_FALSE(r.image.has_value());
  const description::LintMessage& m = r.messages.back();
  EXPECT_EQ(m.line, 2);
  EXPECT_EQ(m.column, 1);
  EXPECT_NE(m.message.find("end marker on line 3:1"), std::string::npos) << m.text();
  EXPECT_EQ(all(r).find("never reaches its end marker \"[END]\" (a"), std::string::npos)
      << "the builder's own message, with no line, is left out: " << all(r);
}

TEST_F(Lint, AScriptWithoutAnEndMarkerIsAnError) {
  const auto r = lint("Hello\nworld\n");
  ASSERT_EQ(r.messages.size(), 1u) << all(r);
  EXPECT_NE(r.messages[0].message.find("no end marker"), std::string::npos);
}

TEST_F(Lint, DescriptionFaultsAreAtTheirLine) {
  const auto r = lint("[END]", "bandRow = 170\n");
  ASSERT_EQ(r.messages.size(), 1u) << all(r);
  EXPECT_EQ(r.messages[0].file, (dir_ / "show.txt").string());
  EXPECT_EQ(r.messages[0].line, 3);
  EXPECT_EQ(r.messages[0].level, description::LintLevel::Error);
  const auto broken = lint("[END]", "bandRow = -1\n");
  ASSERT_EQ(broken.messages.size(), 1u) << all(broken);
  EXPECT_EQ(broken.messages[0].line, 3);
  EXPECT_FALSE(broken.image.has_value());
}

// A setting's fault is said once, at the value of its line, however many commands meet it.
TEST_F(Lint, ASettingsFaultIsOnceAtItsLine) {
  const auto r = lint("[Tc 2][Tf 1]A[Tf 2]B[Td 1]C[Tf 0]D[END]", "scrollStep =  3\n");
  ASSERT_EQ(r.messages.size(), 1u) << all(r);
  EXPECT_EQ(r.messages[0].text(), (dir_ / "show.txt").string() +
                                      ":3:15: error: scrollStep: scroll step 3 is not 2, 4 or 8");
  const auto row = lint("[Tc 2][END]", "bandRow = 200\n");
  ASSERT_EQ(row.messages.size(), 1u) << all(row);
  EXPECT_EQ(row.messages[0].message,
            "bandRow: 200 puts the band's window below the picture (rows 0 to 165)");
}

// What follows at many commands from one fault is said at the first, with the others counted.
TEST_F(Lint, AFaultAtManyCommandsIsSaidOnce) {
  const auto r = lint("[Tc 2][Tf 2]A\n[Tf 2]B\n[Tf 2]C[END]",
                      "doubleHeight = 1\nfontHeights = 8, 14, 20, 16, 16, 16, 16, 16\n");
  ASSERT_EQ(r.messages.size(), 1u) << all(r);
  EXPECT_EQ(r.messages[0].line, 1);
  EXPECT_EQ(r.messages[0].column, 7);
  EXPECT_NE(
      r.messages[0].message.find("40 rows; they must be 1 to 32 (and 2 more places: 2:1, 3:1)"),
      std::string::npos)
      << all(r);
}

// The tune's faults are all named, each at its line and column of the tune file; an "@" note's
// fault too.
TEST_F(Lint, EveryFaultOfTheTuneAtItsPlace) {
  write("tune.mml", "T136 L8 # my tune\nC D X E\n");
  const auto r = lint("[Tc 2][M 1][END]", "tune = tune.mml\n");
  const std::string tune = (dir_ / "tune.mml").string();
  ASSERT_EQ(r.messages.size(), 2u) << all(r);
  EXPECT_EQ(r.messages[0].text().rfind(tune + ":1:9: error: \"#\" is not a tune command", 0), 0u)
      << all(r);
  EXPECT_EQ(r.messages[1].text(), tune + ":2:5: error: \"X\" is not a tune command");
  write("tune.mml", "T136 L8 C D\n  @9,17,384 E\n");
  const auto at = lint("[Tc 2][M 1][END]", "tune = tune.mml\n");
  ASSERT_EQ(at.messages.size(), 1u) << all(at);
  EXPECT_EQ(at.messages[0].text(), tune + ":2:3: error: tune note 2: octave 9 is outside 0 to 8");
}

struct Doubt {
  const char* script;
  const char* description;
  const char* says;
};

class LintWarning : public Lint, public ::testing::WithParamInterface<Doubt> {};

TEST_P(LintWarning, IsAWarningOnly) {
  const Doubt& d = GetParam();
  const auto r = lint(d.script, d.description);
  ASSERT_EQ(r.messages.size(), 1u) << all(r);
  EXPECT_EQ(r.messages[0].level, description::LintLevel::Warning);
  EXPECT_NE(r.messages[0].text().find(": warning: "), std::string::npos);
  EXPECT_NE(r.messages[0].message.find(d.says), std::string::npos) << r.messages[0].text();
  EXPECT_FALSE(r.hasErrors());
  EXPECT_TRUE(r.image.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    EveryDoubt, LintWarning,
    ::testing::Values(Doubt{"[Tc 2][END]", "slot 0 = first 100, last 120, delay 1, mode up\n",
                            "slot 0 cycles colours 100 to 120, which neither"},
                      Doubt{"[Tc 2][Cc 3,100,120,0,1][END]", "", "cycles colours 100 to 120"},
                      Doubt{"[Tc 2][Tm 3,99,300,300,300,300,300,300][END]", "", "mask colour 99"},
                      Doubt{"[Tc 2][END]", "maskColours = 3, 98, 300, 300, 300, 300, 300, 300\n",
                            "mask colour 98"},
                      Doubt{"[Tc 200][END]", "", "palette has 16 colours, so colour 200 is black"},
                      Doubt{"[Tc 0]x[Tc 2][END]", "", "colour 0 is transparent"},
                      Doubt{"[Tc 2][Pc 77,1,2,3][END]", "", "colour 77 is neither"},
                      Doubt{"HELLO [END]", "", "no [Tc], [Ti] or [Tg] command"},
                      Doubt{"[Tc 2]We are\n#1 in the charts\n[END]", "",
                            "\"#1 in the charts\": the line starts with \"#\", so it is a comment"},
                      Doubt{"#[Tc 3]red\n[Tc 2][END]", "", "its commands not read"},
                      Doubt{"[Tc 2][END]", "slot 0 = first 1, last 4, delay 200\n",
                            "slot 0: a delay of 200 is read as -56 and steps every frame"},
                      Doubt{"[Tc 2][Cs 0,130][END]", "",
                            "a delay of 130 is read as -126 and steps every frame"}));

// A font sheet drawn dark on light is taken as inverted glyphs: a warning at its line.
TEST_F(Lint, AFontSheetDrawnDarkOnLightIsAWarning) {
  IndexedImage sheet;
  sheet.width = 128;
  sheet.height = 128;
  sheet.colours = 2;
  sheet.palette[3] = sheet.palette[4] = sheet.palette[5] = 255;  // colour 1 white
  sheet.pixels.assign(128 * 128, 1);
  for (int x = 0; x < 128; x += 3) sheet.pixels[static_cast<std::size_t>(x)] = 0;
  ASSERT_EQ(writeIndexedPng((dir_ / "font.png").string(), sheet), "");
  const auto r = lint("[Tc 2][Tf 3]A[END]", "bankFont 0 = font.png\n");
  ASSERT_EQ(r.messages.size(), 1u) << all(r);
  EXPECT_EQ(r.messages[0].level, LintLevel::Warning);
  EXPECT_EQ(r.messages[0].line, 3);
  EXPECT_NE(r.messages[0].message.find("most of the sheet is light"), std::string::npos) << all(r);
  std::fill(sheet.pixels.begin(), sheet.pixels.end(), 0);
  for (int x = 0; x < 128; x += 3) sheet.pixels[static_cast<std::size_t>(x)] = 1;
  ASSERT_EQ(writeIndexedPng((dir_ / "light.png").string(), sheet), "");
  EXPECT_EQ(all(lint("[Tc 2][Tf 3]A[END]", "bankFont 0 = light.png\n")), "");
}

TEST_F(Lint, AnEndMarkerOnlyInACommentIsNamed) {
  const auto r = lint("[Tc 2]We are\n# the end [END]\n");
  ASSERT_EQ(r.messages.size(), 1u) << all(r);
  EXPECT_NE(
      r.messages[0].message.find("no end marker \"[END]\"; the one on line 2 is in a comment"),
      std::string::npos)
      << all(r);
}

TEST_F(Lint, ATuneThatFallsBetweenTimerTicksIsAWarningAtItsFirstSuchNote) {
  write("tune.mml", "T136 L8 C D E\nT120 L4 C\nL8 D E\n");  // T120: eighths of 4.55 ticks
  const auto r = lint("[Tc 2][M 1][END]", "tune = tune.mml\n");
  ASSERT_EQ(r.messages.size(), 1u) << all(r);
  EXPECT_EQ(r.messages[0].level, description::LintLevel::Warning);
  EXPECT_EQ(r.messages[0].line, 3) << r.messages[0].text();
  EXPECT_NE(r.messages[0].message.find("2 notes"), std::string::npos) << r.messages[0].text();
  EXPECT_NE(r.messages[0].message.find("14 % fast"), std::string::npos) << r.messages[0].text();
  write("tune.mml", "T136 L8 C D E L16 F G L4 A\n");
  EXPECT_EQ(all(lint("[Tc 2][M 1][END]", "tune = tune.mml\n")), "") << "T136 plays as written";
}

// A tune that nothing starts is a warning at the description's tune line.
TEST_F(Lint, ATuneThatNeverStartsIsAWarning) {
  write("tune.mml", "T136 L8 C D E\n");
  struct Case {
    const char* script;
    const char* extra;
    bool warned;
  };
  for (const Case& c : {Case{"[Tc 2][END]", "", true}, Case{"[Tc 2][M 0]x[END]", "", true},
                        Case{"[Tc 2]x[M 1][END]", "", false}, Case{"[M 2][Tc 2][END]", "", false},
                        Case{"[Tc 2][END]", "musicOn = 1\n", false}}) {
    const auto r = lint(c.script, std::string("tune = tune.mml\n") + c.extra);
    const std::string said = all(r);
    EXPECT_EQ(said.find("the tune never plays") != std::string::npos, c.warned)
        << c.script << " " << c.extra << ": " << said;
    if (c.warned) {
      ASSERT_EQ(r.messages.size(), 1u) << said;
      EXPECT_EQ(r.messages[0].level, description::LintLevel::Warning);
      EXPECT_EQ(r.messages[0].line, 3) << said;  // show.txt's "tune =" line
    }
  }
  EXPECT_EQ(all(lint("[Tc 2][END]")), "") << "no tune, nothing to start";
}

// Scripts made of the grammar's own letters, at random: the lint gets through every one, each
// message is one line at a place inside the file.
TEST_F(Lint, AnyScriptIsReadWithoutAFault) {
  constexpr char kAlphabet[] = "[[]]]ECMPTSNDcsdflrigwtbmv,,, 0129x\n";
  std::uint32_t state = 12345;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  for (int round = 0; round < 300; ++round) {
    std::string script;
    const std::size_t length = next() % 120;
    for (std::size_t k = 0; k < length; ++k) script += kAlphabet[next() % (sizeof kAlphabet - 1)];
    if (round % 2) script += "[END]";
    const auto r = lint(script);
    int lines = 1;
    for (char c : script) lines += c == '\n';
    for (const auto& m : r.messages) {
      EXPECT_EQ(m.text().find('\n'), std::string::npos) << m.text();
      if (m.file == this->script()) {
        EXPECT_LE(m.line, lines) << m.text();
      }
    }
  }
}

}  // namespace
}  // namespace intro::description
