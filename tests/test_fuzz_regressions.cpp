// Every saved fuzz input (the seeds in fuzz/corpus/<target>/ and the inputs that once failed, in
// fuzz/regressions/<target>/) replayed through the target's own entry function, and the checks
// that the entries rely on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_targets.h"
#include "fuzz/image_checks.h"
#include "payload/payload_builder.h"

namespace intro::fuzz {

// Test names and messages show a target by its name.
void PrintTo(const FuzzTarget& target, std::ostream* os) { *os << target.name; }

namespace {

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An input whose name starts with "open-" is a finding that the player does not answer yet: it is
// replayed and reported as skipped while it still fails.
// One named "open-crash-..." faults, leaks or exhausts memory until it is mended, so it is not
// replayed at all; taking "open-crash-" off its name puts it to work.
bool isOpenFinding(const std::filesystem::path& path) {
  return path.filename().string().starts_with("open-");
}
bool isOpenCrash(const std::filesystem::path& path) {
  return path.filename().string().starts_with("open-crash-");
}

class SavedFuzzInputs : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(SavedFuzzInputs, RunWithoutFinding) {
  const FuzzTarget& target = GetParam();
  int replayed = 0;
  std::string stillOpen;
  for (const char* kind : {"corpus", "regressions"}) {
    const std::filesystem::path dir = std::filesystem::path(INTRO_FUZZ_DIR) / kind / target.name;
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      if (isOpenCrash(entry.path())) {
        stillOpen += "\n  " + entry.path().string() + ": not replayed";
        continue;
      }
      const Finding finding = target.entry(readFile(entry.path()));
      ++replayed;
      if (isOpenFinding(entry.path())) {
        if (!finding.empty()) stillOpen += "\n  " + entry.path().string() + ": " + finding;
      } else {
        EXPECT_EQ(finding, "") << entry.path();
      }
    }
  }
  EXPECT_GT(replayed, 0) << "no saved inputs for " << target.name;
  if (!stillOpen.empty()) GTEST_SKIP() << "open findings:" << stillOpen;
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, SavedFuzzInputs,
                         ::testing::ValuesIn(fuzzTargets().begin(), fuzzTargets().end()),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(FuzzChecks, ReadOnlyPartsCatchAWriteAnywhereInThem) {
  const payload::PayloadImage before = payload::makeTestPatternPayload();
  struct Case {
    const char* what;
    std::size_t pos;
    bool pixelsMayBeCleared;
    bool found;
  };
  const Case cases[] = {
      {"a table", payload::field::semitoneRatio.pos() + 3, false, true},
      {"the script's last byte", payload::field::scriptText.pos() + payload::kScriptSize - 1, false,
       true},
      {"a note", payload::field::tuneNotes.pos() + 100, false, true},
      {"the font bank", payload::kFontBankStart + 5000, false, true},
      {"the palette", payload::kPictureBlockStart + 2, true, true},
      {"one pixel, even when the picture may be cleared", payload::kPayloadSize - 1, true, true},
      {"state: the band", payload::field::ScrollBand.pos() + 7, false, false},
      {"state: a setting", payload::field::bandRow.pos(), false, false},
  };
  for (const Case& c : cases) {
    payload::PayloadImage after = before;
    after.bytes[c.pos] ^= 0x5A;
    EXPECT_EQ(readOnlyPartsChanged(before, after, c.pixelsMayBeCleared).empty(), !c.found)
        << c.what;
  }
  payload::PayloadImage cleared = before;
  std::fill(cleared.picturePixels().begin(), cleared.picturePixels().end(), 0);
  EXPECT_EQ(readOnlyPartsChanged(before, cleared, true), "");
  EXPECT_NE(readOnlyPartsChanged(before, cleared, false), "");
}

TEST(FuzzChecks, ScriptCanPauseOnlyWithAnSCommand) {
  struct Case {
    std::string_view script;
    bool pauses;
  };
  const Case cases[] = {
      {"[Sw 100][END]", true}, {"text [Sb 0][END]", true},
      {"[Tc S][END]", false},  // S as an argument byte starts no command
      {"S[ [s [END]", false},  {"[END]", false},
  };
  for (const Case& c : cases) {
    payload::PayloadImage p = payload::makeShippedPayload();
    payload::setScript(p, c.script);
    EXPECT_EQ(scriptCanPause(p), c.pauses) << c.script;
  }
  // Round the end of scriptText: "[" as its last byte and "S" as its first.
  payload::PayloadImage p = payload::makeShippedPayload();
  p.setU8(payload::field::scriptText, 'S', 0);
  p.setU8(payload::field::scriptText, '[', payload::kScriptSize - 1);
  EXPECT_TRUE(scriptCanPause(p));
}

TEST(FuzzChecks, PayloadFileTargetAcceptsAnyLength) {
  for (std::size_t size : {0, 1, 2, 4665, 128463, 128464, 128465, 133130}) {
    for (bool mz : {false, true}) {
      std::vector<std::uint8_t> file(size, 0x41);
      if (mz && size >= 2) file[0] = 'M', file[1] = 'Z';
      EXPECT_EQ(fuzzPayloadFile(file), "") << size << (mz ? " with MZ" : "");
    }
  }
}

// The player's reader and the tools' agree on every command and argument, bytes cut to 8 bits,
// Tg's colours by the pattern's length, and a command cut off by the end of the script.
TEST(FuzzChecks, ScriptReadersAgreeOnCommandsAndArguments) {
  for (const char* script :
       {"[Cc 3,300,31,0,258][Tg 1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20][END]",
        "[Ts 65535][M2][Pc 256,63,0,0][Pr 10,5]A[Tm 1,2,3,4,5,6,7,8][Tq 1][END]",
        "text [Cs 1, 5][Sb 256", "[Ti 2,250]"}) {
    const std::string_view s(script);
    EXPECT_EQ(fuzzScriptReading({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}), "")
        << script;
  }
}

}  // namespace
}  // namespace intro::fuzz

namespace intro::fuzz {
namespace {

// Extract and build give back random payloads too, not only the corpus's (the first seeds of the
// extract_build target; the fuzzer explores the others).
TEST(FuzzChecks, ExtractAndBuildGiveBackRandomPayloads) {
  for (int seed = 0; seed < 40; ++seed) {
    std::vector<std::uint8_t> input;
    for (int s = seed; s > 0; s >>= 8) input.insert(input.begin(), static_cast<std::uint8_t>(s));
    EXPECT_EQ(fuzzExtractAndBuild(input), "") << "seed " << seed;
  }
}

}  // namespace
}  // namespace intro::fuzz
