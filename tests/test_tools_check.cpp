// `intro check`: each limit broken on its own is found, with where it is; well-formed shows are
// clean.
#include <gtest/gtest.h>

#include <string>

#include "description/show_checker.h"
#include "payload/payload_builder.h"

namespace intro::description {
namespace {

struct BrokenCase {
  const char* limit;
  void (*breakIt)(payload::PayloadImage&);
  const char* where;  // expected in the finding's place
  const char* what;   // expected in its words
};

std::string describe(const std::vector<description::Finding>& findings) {
  std::string s;
  for (const auto& f : findings) s += "  " + f.where + ": " + f.what + "\n";
  return s.empty() ? "  (nothing)\n" : s;
}

void script(payload::PayloadImage& p, const char* text) { payload::setScript(p, text); }

const BrokenCase kBroken[] = {
    {"startEffect 0 to 3",
     [](payload::PayloadImage& p) { p.setU8(payload::field::startEffect, 4); }, "startEffect",
     "0 to 3"},
    {"startEffect is signed",
     [](payload::PayloadImage& p) { p.setU8(payload::field::startEffect, 0xFF); }, "startEffect",
     "-1"},
    {"entranceEffect 0 to 9",
     [](payload::PayloadImage& p) { p.setU8(payload::field::entranceEffect, 10); },
     "entranceEffect", "font"},
    {"exitEffect 0 to 10",
     [](payload::PayloadImage& p) { p.setU8(payload::field::exitEffect, 11); }, "exitEffect",
     "0 to 10"},
    {"note count", [](payload::PayloadImage& p) { p.setU16(payload::field::tuneNoteCount, 2492); },
     "tuneNoteCount", "2491"},
    {"note octave",
     [](payload::PayloadImage& p) {
       const payload::NoteBytes n[] = {{0, 0x10, 48}, {9, 0x10, 48}};
       payload::setTune(p, n);
     },
     "tune note 1", "octave 9"},
    {"note articulation",
     [](payload::PayloadImage& p) {
       const payload::NoteBytes n[] = {{3, 0x1B, 48}};
       payload::setTune(p, n);
     },
     "tune note 0", "articulation index 11"},
    {"note length",
     [](payload::PayloadImage& p) {
       const payload::NoteBytes n[] = {{3, 0x10, 12288}};
       payload::setTune(p, n);
     },
     "tune note 0", "12288"},
    {"end marker present", [](payload::PayloadImage& p) { script(p, "no end"); }, "scriptText",
     "never meets"},
    {"end marker reachable", [](payload::PayloadImage& p) { script(p, "[[END]"); }, "scriptText",
     "never meets"},
    {"end marker eaten by an argument", [](payload::PayloadImage& p) { script(p, "[Tf [END]"); },
     "scriptText", "never meets"},
    {"a command running off the script's end",
     [](payload::PayloadImage& p) {
       std::string s(payload::kScriptSize - 3, 'x');
       payload::setScript(p, s + "[Tf");
     },
     "scriptText", "never meets"},
    {"number of five bytes", [](payload::PayloadImage& p) { script(p, "[Tf 00001]A[END]"); },
     "script byte 0", "5 bytes"},
    {"slot number", [](payload::PayloadImage& p) { script(p, "[Cs 16,3]A[END]"); },
     "script byte 0 [Cs 16,3]", "slot 16"},
    {"pattern number", [](payload::PayloadImage& p) { script(p, "[Ti 9,1]A[END]"); },
     "script byte 0", "pattern 9"},
    {"pattern with no colours for Tg",
     [](payload::PayloadImage& p) {
       p.setU8(payload::field::patternLengths, 0, 2);
       script(p, "[Tg 2,5]A[END]");
     },
     "script byte 0", "colour count of 0"},
    {"font number in the script", [](payload::PayloadImage& p) { script(p, "[Tf 8]A[END]"); },
     "script byte 0", "font 8"},
    {"Ts argument", [](payload::PayloadImage& p) { script(p, "[Ts 4]A[END]"); }, "script byte 0",
     "scroll speed 4"},
    {"Pc component", [](payload::PayloadImage& p) { script(p, "[Pc 1,64,0,0]A[END]"); },
     "script byte 0", "64 is above 63"},
    {"Pr count 0", [](payload::PayloadImage& p) { script(p, "[Pr 10,0]A[END]"); }, "script byte 0",
     "at least 1"},
    {"Pr past 255", [](payload::PayloadImage& p) { script(p, "[Pr 250,7]A[END]"); },
     "script byte 0", "at most 256"},
    {"Tv glyph below the cell", [](payload::PayloadImage& p) { script(p, "[Tv 25]A[END]"); },
     "script byte 0 [Tv 25]", "more than 32"},
    {"double height of a 14-row font with Tv",
     [](payload::PayloadImage& p) { script(p, "[Tf 1][Td 1][Tv 5]A[END]"); }, "[Tv 5]",
     "more than 32"},
    {"band columns from the script", [](payload::PayloadImage& p) { script(p, "[Tr 321]A[END]"); },
     "[Tr 321]", "at most 320"},
    {"band columns reversed", [](payload::PayloadImage& p) { script(p, "[Tl 200][Tr 100]A[END]"); },
     "[Tr 100]", "left must be less"},
    {"moving band bottom", [](payload::PayloadImage& p) { script(p, "[Tb 170][Tw 0]A[END]"); },
     "[Tw 0]", "166"},
    {"band at row 0 moving up",
     [](payload::PayloadImage& p) {
       p.setU16(payload::field::bandRow, 0);
       script(p, "[Tw 1]A[END]");
     },
     "[Tw 1]", "row 0"},
    {"stored bandRow", [](payload::PayloadImage& p) { p.setU16(payload::field::bandRow, 166); },
     "bandRow", "165"},
    {"stored band columns",
     [](payload::PayloadImage& p) { p.setU16(payload::field::bandRight, 0); },
     "bandLeft, bandRight", "left must be less"},
    {"stored moving band",
     [](payload::PayloadImage& p) {
       p.setU8(payload::field::bounceMode, 0);
       p.setU16(payload::field::bandBottom, 200);
     },
     "bounceMode", "166"},
    {"stored font number", [](payload::PayloadImage& p) { p.setU8(payload::field::fontNumber, 8); },
     "fontNumber", "0 to 7"},
    {"stored scroll step",
     [](payload::PayloadImage& p) { p.setU16(payload::field::scrollStep, 6); }, "scrollStep",
     "not 2, 4 or 8"},
    {"glyph taller than the cell",
     [](payload::PayloadImage& p) { p.setU16(payload::field::fontHeights, 33, 0); }, "fontHeights",
     "1 to 32"},
    {"glyph of no rows",
     [](payload::PayloadImage& p) { p.setU16(payload::field::fontHeights, 0, 0); }, "fontHeights",
     "1 to 32"},
    {"bank source for font 0 to 2",
     [](payload::PayloadImage& p) { p.setU16(payload::field::fontSources, 0x0100, 1); },
     "fontSources", "entry 1"},
    {"bank font taller than 16",
     [](payload::PayloadImage& p) {
       p.setU16(payload::field::fontSources, 0, 4);
       p.setU16(payload::field::fontHeights, 20, 4);
     },
     "fontHeights", "at most 16"},
    {"move words table",
     [](payload::PayloadImage& p) { p.setU16(payload::field::moveWordsByStep, 100, 2); },
     "moveWordsByStep", "step of 4"},
    {"first script read past the script",
     [](payload::PayloadImage& p) { p.setU16(payload::field::textPos, 7000); }, "textPos",
     "past the script"},
    {"palette component above 63",
     [](payload::PayloadImage& p) { p.picturePalette()[3 * 17 + 1] = 64; },
     "picturePalette colour 17", "green 64"},
};

TEST(ShowCheck, FindsEachBrokenLimit) {
  for (const BrokenCase& c : kBroken) {
    payload::PayloadImage image = payload::makeTestPatternPayload();
    c.breakIt(image);
    const auto findings = description::checkShow(image);
    bool found = false;
    for (const auto& f : findings)
      found |=
          f.where.find(c.where) != std::string::npos && f.what.find(c.what) != std::string::npos;
    EXPECT_TRUE(found) << c.limit << ": expected \"" << c.where << ": ..." << c.what
                       << "...\", found:\n"
                       << describe(findings);
  }
}

TEST(ShowCheck, WellFormedShowsAreClean) {
  struct Clean {
    const char* label;
    void (*make)(payload::PayloadImage&);
  };
  const Clean cases[] = {
      {"the test pattern", [](payload::PayloadImage&) {}},
      {"every command within its limits",
       [](payload::PayloadImage& p) {
         payload::setScript(
             p,
             "[Sb 0][Sw 5][Sb 1][Tf 1][Td 1][Ts 3][Tc 5][Ti 8,250][Tg 2,1,2,3,4,5,6,7,8]"
             "[Tw 0][Tl 0][Tr 320][Tt 0][Tb 166][Tm 1,2,3,4,5,6,7,277][Tv 2][Pc 1,63,0,0]"
             "[Pr 0,256][M 2][Cc 15,250,5,1,127][Cs 0,3][Cd 1,0][Cf 2,9][Cl 3,9]A[END]");
       }},
      {"a trailing comma and a doubled bracket",
       [](payload::PayloadImage& p) { payload::setScript(p, "[Tf 1,][[A[END]"); }},
      {"a band still at row 165",
       [](payload::PayloadImage& p) { p.setU16(payload::field::bandRow, 165); }},
      {"a full tune of legal notes",
       [](payload::PayloadImage& p) {
         std::vector<payload::NoteBytes> notes(payload::kMaxNotes,
                                               payload::NoteBytes{8, 0xCA, 12287});
         payload::setTune(p, notes);
       }},
  };
  for (const Clean& c : cases) {
    payload::PayloadImage image = payload::makeTestPatternPayload();
    c.make(image);
    const auto findings = description::checkShow(image);
    EXPECT_TRUE(findings.empty()) << c.label << ":\n" << describe(findings);
  }
}

// Each fault is one line: a finding names the first bad note, not every note after it.
TEST(ShowCheck, OneLinePerFault) {
  payload::PayloadImage image = payload::makeTestPatternPayload();
  const payload::NoteBytes notes[] = {{9, 0x1B, 48}, {3, 0x10, 48}};
  payload::setTune(image, notes);
  const auto findings = description::checkShow(image);
  ASSERT_EQ(findings.size(), 2u) << describe(findings);
  EXPECT_EQ(findings[0].where, "tune note 0");
  EXPECT_EQ(findings[1].where, "tune note 0");
}

}  // namespace
}  // namespace intro::description
