// Whole shows whose scripts use every command, run for ten virtual minutes: the show goes on
// without a fault (the sanitizer build runs these too), with in-range and out-of-range values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payload/payload_builder.h"
#include "recording_host.h"

namespace intro {
namespace {

using testing::seconds;

constexpr double kTenMinutes_s = 600;

payload::PayloadImage showWithScript(const std::string& script) {
  payload::PayloadImage p = payload::makeTestPatternPayload();
  payload::setEffects(p, 1, 4, 10);
  payload::setScript(p, script);
  std::vector<payload::NoteBytes> notes;
  for (int i = 0; i < 24; ++i)
    notes.push_back({static_cast<std::uint8_t>(3 + i % 3),
                     static_cast<std::uint8_t>(((1 + i % 13) << 4) | (i % 11)),
                     static_cast<std::uint16_t>(96 + 48 * (i % 4))});
  payload::setTune(p, notes);
  return p;
}

struct LongShowCase {
  const char* name;
  const char* script;
};

class LongShow : public ::testing::TestWithParam<LongShowCase> {};

TEST_P(LongShow, RunsTenVirtualMinutesToAnOrdinaryExit) {
  const LongShowCase& c = GetParam();
  testing::TestRun t(showWithScript(c.script), {seconds(kTenMinutes_s)}, false);
  const driver::RunResult r = t.go(seconds(kTenMinutes_s + 60));
  ASSERT_TRUE(r.completed) << c.name;
  EXPECT_GE(r.end_ns, seconds(kTenMinutes_s));
  EXPECT_EQ(t.host.exitCode, 0);
  EXPECT_EQ(t.host.stdoutBytes, "\r");
  EXPECT_GT(t.scriptEnds.count, 10u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, LongShow,
    ::testing::Values(
        LongShowCase{"EveryCommand",
                     "[M 2][Cc 1,16,31,0,2][Cs 1,3][Cd 1,1][Cf 1,20][Cl 1,40]"
                     "[Pc 5,63,0,0][Tf 1][Td 1][Ts 0][Tc 12]Every [Ti 4,100]command "
                     "[Tg 2,1,2,3,4,5,6,7,8][Tw 0][Tl 10][Tr 300][Tt 20][Tb 150]"
                     "[Tm 1,2,3,4,5,6,7,8][Tv 5]once [Sb 0][Sw 20][Sb 1][Pr 5,1][M 0]more "
                     "[M 1][Tw 3][Ts 3][Tf 5][Td 0][Ti 8,40]and [Ts 1][Tw 4]again [[[END]"},
        LongShowCase{"OutOfRange",
                     "[Tf 200][Td 9][Ts 9999][Tv 60000][Tl 400][Tr 9999][Tt 300][Tb 9000]"
                     "[Tw 0][Tc 7]far [Cc 99,255,0,7,200][Cs 65535,1][Pr 250,600][Pc 999,99,99,99]"
                     "[Ti 77,3][Tg 40,1][Tm 0,1,2,3,4,5,6,7][Sw 0][M 2][M 2]"
                     "[Tf 3][Ts 1][Tv 65535]x[Tq][Q[EN]123456789012345[Tl 70000000000]"
                     "[Tf 1,2,3,4,5][M1][Tr ][Tb 166][Tt 0][Tw 1]end[END]"},
        // No end marker: the reader starts again after the last of the 7,000 bytes.
        LongShowCase{"NoEndMarker", "[Tc 9][Ts 2]text without an end marker [Tg 4,1"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace intro
