// The script reader: its grammar byte by byte, and how malformed text is read.
#include <gtest/gtest.h>

#include <string>

#include "scroller/script_reader.h"
#include "test_script_support.h"

namespace intro {
namespace {

using testing::bareShow;
using testing::readGlyphs;

TEST(ScriptReader, EndMarkerAloneRunsTextPosZeroToFourAndBack) {
  auto show = bareShow("[END]");
  EXPECT_EQ(show->image.u16(payload::field::textPos), 0xFFFF);
  for (int pass = 0; pass < 3; ++pass) {
    const scroller::ScriptChar c =
        scroller::processCommands(show->ctx, scroller::readScriptChar(show->ctx));
    EXPECT_TRUE(c.end);
    EXPECT_EQ(show->image.u16(payload::field::textPos), 4);  // the "]" was read last
    show->image.setU16(payload::field::textPos, 0xFFFF);
  }
}

struct GrammarCase {
  const char* script;
  int glyphs;
  const char* expected;  // "|" = end marker
};

class Grammar : public ::testing::TestWithParam<GrammarCase> {};

TEST_P(Grammar, YieldsTheseCharacters) {
  const GrammarCase& c = GetParam();
  auto show = bareShow(c.script);
  EXPECT_EQ(readGlyphs(show->ctx, c.glyphs), c.expected) << c.script;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Grammar,
    ::testing::Values(
        GrammarCase{"AB[END]", 6, "AB|AB|"},
        // A doubled "[" is one ordinary "[", so the end marker after it is text.
        GrammarCase{"[[END][END]", 7, "[END]|["},
        // A partial end marker yields the first byte that differs.
        GrammarCase{"[EXa[END]", 3, "Xa|"}, GrammarCase{"[ENXa[END]", 3, "Xa|"},
        GrammarCase{"[ENDXa[END]", 3, "Xa|"}, GrammarCase{"[EN]a[END]", 3, "]a|"},
        // "[" before a byte that starts nothing is dropped.
        GrammarCase{"[Q[ [\x01[END]", 4, "Q \x01|"},
        // An unknown sub-letter drops "[", group and sub-letter; the next byte is drawn.
        GrammarCase{"[Tz!b[END]", 3, "!b|"}, GrammarCase{"[Ca[Tc 1]x[END]", 3, "x|x"},
        // Commands back to back, and a command right before the end marker.
        GrammarCase{"[Tc 5][Sb 1]A[END]", 2, "A|"}, GrammarCase{"[Tc 7][END]", 2, "||"},
        // Too many arguments: the closing read takes the first surplus byte, the rest is text.
        GrammarCase{"[Tf 1,23]X[END]", 4, "3]X|"},
        // A trailing comma: the closing read takes the "]".
        GrammarCase{"[Tf 1,]A[END]", 2, "A|"},
        // Too few arguments: the "]" is read again as the next argument, whose field runs on to
        // the next "," and the closing read takes the byte after it.
        GrammarCase{"[Pc 9,1,2]AB,CD[END]", 2, "D|"},
        // A missing separator: the first byte of the argument is taken as the separator.
        GrammarCase{"[M1]xy]Z[END]", 2, "Z|"}));

TEST(ScriptReader, NulBytesAreDrawnLikeAnyOtherCharacter) {
  auto show = bareShow(std::string_view("A\0B[END]", 8));
  EXPECT_EQ(readGlyphs(show->ctx, 4), std::string("A\0B|", 4));
}

TEST(ScriptReader, DoubledBracketThenEndMarkerTextIsFollowedByTheScript) {
  auto show = bareShow("[[END]");
  // After the text "[END]" the script goes on with its zero bytes.
  EXPECT_EQ(readGlyphs(show->ctx, 7), std::string("[END]\0\0", 7));
}

TEST(ScriptReader, TooFewArgumentsGiveZeroForTheMissingOnes) {
  auto show = bareShow("[Pc 9,1,2]AB,CD[END]");
  readGlyphs(show->ctx, 1);
  const auto& dac = show->pc.dac();
  EXPECT_EQ(dac[27], 1);
  EXPECT_EQ(dac[28], 2);
  EXPECT_EQ(dac[29], 0);
}

TEST(ScriptReader, MissingSeparatorReadsTheArgumentFromTheNextByte) {
  auto show = bareShow("[M1]xy]Z[END]");
  show->image.setU8(payload::field::musicOn, 7);
  EXPECT_EQ(readGlyphs(show->ctx, 1), "Z");
  EXPECT_EQ(show->image.u8(payload::field::musicOn), 0);  // the field "]xy]" starts with no digit
}

TEST(ScriptReader, SpaceAfterCommaMakesTheArgumentZero) {
  auto show = bareShow("[Cs 1, 5]A[END]");
  ASSERT_EQ(show->image.u8(payload::field::cycleDelay, 1), 21);
  EXPECT_EQ(readGlyphs(show->ctx, 1), "A");
  EXPECT_EQ(show->image.u8(payload::field::cycleDelay, 1), 0);
}

TEST(ScriptReader, TooManyArgumentsStillApplyTheFirst) {
  auto show = bareShow("[Tf 1,23]X[END]");
  readGlyphs(show->ctx, 1);
  EXPECT_EQ(show->image.u8(payload::field::fontNumber), 1);
}

struct NumberCase {
  const char* field;
  std::uint16_t value;
};

class Numbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(Numbers, TheLeadingDigitsOfTheFieldGiveTheValue) {
  const NumberCase& c = GetParam();
  auto show = bareShow(std::string("[Tl ") + c.field + "]A[END]");
  EXPECT_EQ(readGlyphs(show->ctx, 2), "A|") << c.field;
  EXPECT_EQ(show->image.u16(payload::field::bandLeft), c.value) << c.field;
}

INSTANTIATE_TEST_SUITE_P(Cases, Numbers,
                         ::testing::Values(NumberCase{"0", 0}, NumberCase{"9999", 9999},
                                           NumberCase{"0042", 42}, NumberCase{"12x4", 12},
                                           NumberCase{"-5", 0}, NumberCase{" 5", 0},
                                           // Longer than four bytes: the first five count.
                                           NumberCase{"123456", 12345},
                                           NumberCase{"99999", 34463},  // 16 bits
                                           NumberCase{"00000000000000000007", 0}));

TEST(ScriptReader, FieldEndingInCommaIsNotGivenBack) {
  auto show = bareShow("[Tl 12,3]");
  show->image.setU16(payload::field::textPos, 3);  // just before the field
  EXPECT_EQ(scroller::readNumber(show->ctx), 12);
  EXPECT_EQ(show->image.u16(payload::field::textPos), 6);  // the "," stays read
  EXPECT_EQ(scroller::readNumber(show->ctx), 3);
}

TEST(ScriptReader, EmptyFieldTakesTheTextUpToTheNextBracket) {
  // The first byte of a field never ends it, so "]" there runs on to the end marker's "]".
  auto show = bareShow("[Tl ]AB[END]C[END]");
  show->image.setU16(payload::field::bandLeft, 9);
  EXPECT_EQ(readGlyphs(show->ctx, 2), "C|");
  EXPECT_EQ(show->image.u16(payload::field::bandLeft), 0);
}

TEST(ScriptReader, BracketFieldIsGivenBack) {
  auto show = bareShow("[Tl 12]");
  show->image.setU16(payload::field::textPos, 3);
  EXPECT_EQ(scroller::readNumber(show->ctx), 12);
  EXPECT_EQ(show->image.u16(payload::field::textPos), 5);  // the "]" at 6 will be read again
  EXPECT_EQ(scroller::readScriptChar(show->ctx), ']');
}

TEST(ScriptReader, FindLetterStopsAtTheListsNul) {
  EXPECT_EQ(scroller::findLetter('C', "CMPTS").index, 0);
  EXPECT_EQ(scroller::findLetter('S', "CMPTS").index, 4);
  EXPECT_FALSE(scroller::findLetter('c', "CMPTS").found);  // case matters
  EXPECT_FALSE(scroller::findLetter(0, "CMPTS").found);
}

TEST(ScriptReader, ScriptWithoutEndMarkerRestartsAfterItsLastByte) {
  auto show = bareShow(std::string(payload::kScriptSize, 'A'));
  const std::string glyphs = readGlyphs(show->ctx, payload::kScriptSize + 2);
  EXPECT_EQ(glyphs, std::string(payload::kScriptSize, 'A') + "|A");
}

TEST(ScriptReader, CommandCutByTheScriptsEndTakesEffectAndEndsThePass) {
  std::string script(payload::kScriptSize - 5, 'A');
  script += "[Tc 9";
  auto show = bareShow(script);
  const std::string glyphs = readGlyphs(show->ctx, payload::kScriptSize - 3);
  EXPECT_EQ(glyphs, std::string(payload::kScriptSize - 5, 'A') + "|A");
  EXPECT_EQ(show->image.u8(payload::field::cellColours, 100), 9);
}

TEST(ScriptReader, UnendedFieldRunsToTheScriptsEndAndStops) {
  auto show = bareShow(std::string("[Tg 4,") + std::string(payload::kScriptSize - 6, '7'));
  EXPECT_EQ(readGlyphs(show->ctx, 2), "||");
}

TEST(ScriptReader, StoredTextPosBeyondTheScriptStartsAgainFromTheTop) {
  for (std::uint16_t stored : {std::uint16_t{6999}, std::uint16_t{7000}, std::uint16_t{0xFFFE}}) {
    auto show = bareShow("AB[END]");
    show->image.setU16(payload::field::textPos, stored);
    EXPECT_EQ(readGlyphs(show->ctx, 3), "|AB") << stored;
  }
}

}  // namespace
}  // namespace intro
