// The headless run's trace: every record in its documented form, and the checksums those of what
// the monitor showed (checked against a recording of the same run).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cinttypes>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "headless/headless_host.h"
#include "recording_host.h"

namespace intro {
namespace {

using testing::seconds;

// A short show: the prompt slides away, the picture wipes in, a tune plays, a key ends it.
payload::PayloadImage shortShow() {
  payload::PayloadImage p = payload::makeTestPatternPayload();
  payload::setEffects(p, 2, 2, 1);
  payload::setScript(p, "[M 2]ab[END]");
  const payload::NoteBytes notes[] = {{4, 0x10, 48}, {4, 0x50, 96}};
  payload::setTune(p, notes);
  return p;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string format(const char* fmt, auto... args) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, fmt, args...);
  return buffer;
}

std::uint32_t crc(const std::vector<std::uint8_t>& bytes) {
  return static_cast<std::uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

// The trace a run gives, and what the same run recorded.
struct TracedRun {
  TracedRun(std::vector<hw::Nanos> keys) {
    const payload::PayloadImage payload = shortShow();
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* trace = open_memstream(&buffer, &size);
    std::FILE* out = open_memstream(&outBuffer, &outSize);
    headless::HeadlessHost host(contract::ScheduledKeys(keys), trace, out);
    driver::ShowRun run(payload, host, hw::makeDosPromptScreen("INTRO"));
    run.setTimeLimit(seconds(60));
    result = run.run();
    std::fclose(trace);
    std::fclose(out);
    traceLines = lines(std::string(buffer, size));
    standardOutput.assign(outBuffer, outSize);
    std::free(buffer);
    std::free(outBuffer);
    recorded = std::make_unique<testing::TestRun>(payload, keys);
    recorded->go(seconds(60));
  }
  driver::RunResult result;
  std::vector<std::string> traceLines;
  std::string standardOutput;
  std::unique_ptr<testing::TestRun> recorded;
  char* outBuffer = nullptr;
  std::size_t outSize = 0;
};

TEST(HeadlessTrace, EveryRecordInItsFormWithTheChecksumsOfWhatWasShown) {
  TracedRun t({seconds(1.5)});
  ASSERT_TRUE(t.result.completed);
  EXPECT_EQ(t.standardOutput, "\r");
  const testing::RecordingHost& rec = t.recorded->host;

  // Each kind of record in the order the run produced it (how the kinds interleave is the
  // virtual PC's business), the exit last.
  std::vector<std::string> refreshes, speaker, keys;
  for (const auto& r : rec.refreshes)
    refreshes.push_back(
        format(R"({"type":"refresh","n":%)" PRId64 R"(,"t_us":%)" PRId64
               R"(,"mode":"%s","blank":%s,"frame_crc32":"%08x","dac_crc32":"%08x"})",
               r.n, r.end_ns / 1000, r.mode == hw::VideoMode::Text ? "text" : "graphics",
               r.blank ? "true" : "false", crc(r.frame), crc(r.dac)));
  for (const auto& e : rec.speaker)
    speaker.push_back(format(R"({"type":"speaker","t_us":%)" PRId64 R"(,"on":%s,"divisor":%u})",
                             e.t_ns / 1000, e.on ? "true" : "false",
                             static_cast<unsigned>(e.divisor)));
  for (const auto& k : rec.keys)
    keys.push_back(format(R"({"type":"key","t_us":%)" PRId64 R"(,"event":"%s"})", k.t_ns / 1000,
                          k.event == hw::KeyEvent::Arrived ? "arrived" : "read"));
  const std::string exit =
      format(R"({"type":"exit","t_us":%)" PRId64 R"(,"code":0})", rec.exitTime_ns / 1000);

  auto ofType = [&](const char* type) {
    std::vector<std::string> out;
    const std::string prefix = std::string(R"({"type":")") + type + '"';
    for (const auto& line : t.traceLines)
      if (line.starts_with(prefix)) out.push_back(line);
    return out;
  };
  EXPECT_GT(rec.refreshes.size(), 100u);
  EXPECT_GT(rec.speaker.size(), 2u);
  EXPECT_EQ(rec.keys.size(), 2u);
  EXPECT_EQ(ofType("refresh"), refreshes);
  EXPECT_EQ(ofType("speaker"), speaker);
  EXPECT_EQ(ofType("key"), keys);
  ASSERT_FALSE(t.traceLines.empty());
  EXPECT_EQ(t.traceLines.back(), exit);
  EXPECT_EQ(t.traceLines.size(), refreshes.size() + speaker.size() + keys.size() + 1);
}

TEST(HeadlessTrace, WithoutATraceNoPicturesAreAskedFor) {
  headless::HeadlessHost host(contract::ScheduledKeys(std::vector<hw::Nanos>{}), nullptr, nullptr);
  EXPECT_FALSE(host.wantsRefreshes());
  host.speakerChanged(0, true, 100);  // nothing to write to: no fault
  host.standardOutput('\r');          // nor for the show's standard output
  host.keyEvent(0, hw::KeyEvent::Read);
  host.programExited(0, 0);
}

}  // namespace
}  // namespace intro
