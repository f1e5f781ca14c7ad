// The MML tune notation: notes, lengths, articulation, and a written tune reads back the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "builtin_show/builtin_show.h"
#include "description/mml_tune.h"
#include "payload/payload_builder.h"

namespace intro::description {
namespace {

std::vector<payload::NoteBytes> parse(const char* text) {
  auto r = description::parseMmlTune(text);
  if (auto* e = std::get_if<description::TextError>(&r)) {
    ADD_FAILURE() << text << ": line " << e->line << ": " << e->message;
    return {};
  }
  return std::get<std::vector<payload::NoteBytes>>(r);
}

bool operator==(const payload::NoteBytes& a, const payload::NoteBytes& b) {
  return a.octave == b.octave && a.tone == b.tone && a.length == b.length;
}

TEST(MmlTune, NoteLengthsAtTheTempo) {
  // A quarter at T120 is 0.5 s: 9.10 ticks, 437 48ths.
  EXPECT_EQ(description::mmlLength48(120, 4, 0), 437u);
  // At T136 a quarter is 8 ticks and an eighth 4, near enough that whole ticks come out.
  EXPECT_EQ(description::mmlLength48(136, 4, 0) / 48, 8u);
  EXPECT_EQ(description::mmlLength48(136, 8, 0) / 48, 4u);
  EXPECT_EQ(description::mmlLength48(136, 16, 0) / 48, 2u);
  // A dot adds half, two dots three quarters.
  EXPECT_EQ(description::mmlLength48(60, 4, 1), description::mmlLength48(60, 8, 0) * 3);
  EXPECT_NEAR(description::mmlLength48(60, 4, 2), description::mmlLength48(60, 1, 0) * 7.0 / 16,
              1.0);
}

TEST(MmlTune, ReadsNotes) {
  struct Case {
    const char* text;
    std::vector<payload::NoteBytes> notes;
  };
  const std::uint16_t q = static_cast<std::uint16_t>(description::mmlLength48(120, 4, 0));
  const std::uint16_t e = static_cast<std::uint16_t>(description::mmlLength48(120, 8, 0));
  const Case cases[] = {
      {"O3 A", {{3, 0xA1, q}}},  // A above middle C: semitone 9, normal articulation
      {"o3 c c# d- d+ b", {{3, 0x11, q}, {3, 0x21, q}, {3, 0x21, q}, {3, 0x41, q}, {3, 0xC1, q}}},
      {"O3 C- B#", {{2, 0xC1, q}, {4, 0x11, q}}},  // across the octave's edges
      {"L8 A A4", {{4, 0xA1, e}, {4, 0xA1, q}}},
      {"A8.", {{4, 0xA1, static_cast<std::uint16_t>(description::mmlLength48(120, 8, 1))}}},
      {"ML A MS A MN A Q10 A", {{4, 0xA0, q}, {4, 0xA3, q}, {4, 0xA1, q}, {4, 0xAA, q}}},
      {"P4 R8", {{4, 0x01, q}, {4, 0x01, e}}},  // rests: no semitone
      {"N1 N0 N108", {{0, 0x11, q}, {4, 0x01, q}, {8, 0xC1, q}}},
      {"> A < < A", {{5, 0xA1, q}, {3, 0xA1, q}}},
      {"T60 A", {{4, 0xA1, 874}}},  // 1 s: 18.2 ticks
      {"A:47 P:12287", {{4, 0xA1, 47}, {4, 0x01, 12287}}},
      {"@9,211,50000", {{9, 211, 50000}}},
      {"A ' a comment with notes C D E\nB", {{4, 0xA1, q}, {4, 0xC1, q}}},
      {"MF MB A", {{4, 0xA1, q}}},
  };
  for (const Case& c : cases) {
    const auto notes = parse(c.text);
    ASSERT_EQ(notes.size(), c.notes.size()) << c.text;
    for (std::size_t i = 0; i < notes.size(); ++i)
      EXPECT_TRUE(notes[i] == c.notes[i])
          << c.text << ": note " << i << " is " << int(notes[i].octave) << "," << int(notes[i].tone)
          << "," << notes[i].length;
  }
}

TEST(MmlTune, RefusesWithTheLineAndColumn) {
  struct Case {
    const char* text;
    int line, column;
    const char* says;
  };
  const Case cases[] = {
      {"A\nO9", 2, 1, "octave 9"},
      {"O0 C-", 1, 4, "octaves 0 to 8"},
      {"O8 B#", 1, 4, "octaves 0 to 8"},
      {"T20", 1, 1, "tempo 20"},
      {"C D A65", 1, 5, "length 65"},
      {"\n\n  X", 3, 3, "not a tune command"},
      {"T32 L1 A...", 1, 8, "255 timer ticks"},
      {"A....", 1, 1, "dots"},
      {"MX", 1, 1, "M is followed"},
      {"C # a comment", 1, 3, "\"#\" is not a tune command; a comment starts with \"'\""},
      {"C\n# a comment", 2, 1, "a comment starts with \"'\""},
      {"C // a comment", 1, 3, "a comment starts with \"'\""},
  };
  for (const Case& c : cases) {
    auto r = description::parseMmlTune(c.text);
    ASSERT_TRUE(std::holds_alternative<description::TextError>(r)) << c.text;
    EXPECT_EQ(std::get<description::TextError>(r).line, c.line) << c.text;
    EXPECT_EQ(std::get<description::TextError>(r).column, c.column) << c.text;
    EXPECT_NE(std::get<description::TextError>(r).message.find(c.says), std::string::npos)
        << c.text << ": " << std::get<description::TextError>(r).message;
  }
}

// One reading names every fault, each at its place, and reads the notes around them.
TEST(MmlTune, EveryFaultInOneReading) {
  const description::TuneReading r =
      description::readMmlTune("T136 L8 # my tune\nC D X E\n  G65 A O9 B\n@4,17,384\n");
  ASSERT_EQ(r.errors.size(), 4u);
  const std::pair<int, int> at[] = {{1, 9}, {2, 5}, {3, 3}, {3, 9}};
  for (std::size_t i = 0; i < r.errors.size(); ++i) {
    EXPECT_EQ(r.errors[i].line, at[i].first) << r.errors[i].message;
    EXPECT_EQ(r.errors[i].column, at[i].second) << r.errors[i].message;
  }
  // The comment that "#" began is not read as notes: C D E A B and the @ note.
  ASSERT_EQ(r.notes.size(), 6u);
  ASSERT_EQ(r.notePositions.size(), 6u);
  EXPECT_EQ(r.notePositions[5].line, 4);
  EXPECT_EQ(r.notePositions[5].column, 1);
  EXPECT_EQ(r.notePositions[2].column, 7);  // E
}

TEST(MmlTune, MoreThanTheTuneHoldsIsRefused) {
  std::string text;
  for (int i = 0; i < 2492; ++i) text += "C ";
  auto r = description::parseMmlTune(text);
  ASSERT_TRUE(std::holds_alternative<description::TextError>(r));
  EXPECT_NE(std::get<description::TextError>(r).message.find("2491"), std::string::npos);
  EXPECT_EQ(
      std::get<std::vector<payload::NoteBytes>>(description::parseMmlTune(text.substr(2))).size(),
      2491u);
}

TEST(MmlTune, WrittenNotesReadBackTheSame) {
  std::mt19937 random(11);
  std::vector<std::vector<payload::NoteBytes>> tunes;
  // Any bytes at all.
  std::vector<payload::NoteBytes> any(500);
  for (auto& n : any)
    n = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
         static_cast<std::uint16_t>(random())};
  tunes.push_back(any);
  // A tune written at one tempo, which the writer should find and use.
  tunes.push_back(parse("T136 O3 A8 B8 O4 C4. D16 E16 ML F2 P4 MS G8 A8 O2 B1"));
  for (const auto& notes : tunes) {
    const std::string text = description::notesToMml(notes);
    const auto again = parse(text.c_str());
    ASSERT_EQ(again.size(), notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i)
      ASSERT_TRUE(again[i] == notes[i]) << "note " << i << " of\n" << text;
  }
  // The plain tune is written plainly: its tempo and no exact-length forms.
  const std::string plain = description::notesToMml(tunes[1]);
  EXPECT_NE(plain.find("T136"), std::string::npos) << plain;
  EXPECT_EQ(plain.find(':'), std::string::npos) << plain;
  EXPECT_EQ(plain.find('@'), std::string::npos) << plain;
}

// A tune as an author writes it: at a tempo, values from whole notes to sixteenths (some dotted,
// some triplets), octave changes, rests and articulations.
std::string composedTune(std::mt19937& random) {
  static constexpr int kTempos[] = {68, 91, 100, 120, 136, 150, 182};
  static constexpr const char* kValues[] = {"1", "2", "4", "8", "16", "4.", "8.", "12"};
  static constexpr const char* kLetters[] = {"C", "D", "E", "F", "G", "A", "B", "C#", "E-", "F+"};
  static constexpr const char* kStyles[] = {"MN", "ML", "MS"};
  std::string text = "T" + std::to_string(kTempos[random() % 7]) + " O3 L8\n";
  int octave = 3;
  for (int i = 0; i < 120; ++i) {
    const auto r = static_cast<unsigned>(random() % 20);
    if (r == 0 && octave < 6) text += "> ", ++octave;
    if (r == 1 && octave > 1) text += "< ", --octave;
    if (r == 2) text += std::string(kStyles[random() % 3]) + " ";
    if (r == 3) text += "L" + std::string(kValues[random() % 8]) + " ";
    text += (r == 4 ? std::string("P") : std::string(kLetters[random() % 10])) +
            (random() % 3 == 0 ? std::string(kValues[random() % 8]) : std::string()) + " ";
  }
  return text;
}

// `intro extract` writes a tune that reads as music (letters, values, octaves) and builds back to
// the same bytes: the built-in show's and composed ones.
TEST(MmlTune, ATuneIsWrittenAsMusicAndReadsBackTheSame) {
  std::mt19937 random(5);
  std::vector<std::vector<payload::NoteBytes>> tunes = {
      payload::tuneNotesOf(builtin_show::builtinShow())};
  for (int k = 0; k < 40; ++k) tunes.push_back(parse(composedTune(random).c_str()));
  // One note that no letter writes does not turn the rest of the tune into exact lengths.
  tunes.push_back(tunes.back());
  tunes.back()[5] = {4, 250, 384};
  for (const auto& notes : tunes) {
    ASSERT_FALSE(notes.empty());
    const std::string text = notesToMml(notes);
    const auto again = parse(text.c_str());
    ASSERT_EQ(again.size(), notes.size()) << text;
    for (std::size_t i = 0; i < notes.size(); ++i)
      ASSERT_TRUE(again[i] == notes[i]) << "note " << i << " of\n" << text;
    EXPECT_EQ(text.find(':'), std::string::npos) << "every length is a value\n" << text;
    EXPECT_LE(std::count(text.begin(), text.end(), '@'), 1) << text;
    // After the first line of settings, octaves go up and down with > and <.
    std::istringstream body(text.substr(text.find('\n', text.find('\n') + 1)));
    for (std::string word; body >> word;) EXPECT_NE(word[0], 'O') << word << " in\n" << text;
  }
  const std::string builtin = notesToMml(tunes.front());
  EXPECT_NE(builtin.find("T136"), std::string::npos) << builtin;
  EXPECT_NE(builtin.find("L16"), std::string::npos) << "a run of sixteenths says so once\n"
                                                    << builtin;
}

TEST(MmlTune, SecondsCountWholeTicksAndAtLeastOne) {
  const payload::NoteBytes notes[] = {{3, 0x10, 47}, {3, 0x10, 48}, {3, 0x10, 12287}};
  EXPECT_NEAR(description::tuneSeconds(notes), (1 + 1 + 255) * 65536.0 / 1193180.0, 1e-9);
}

}  // namespace
}  // namespace intro::description
