// A video encoded in stretches at once: how many, the frames each sends, and the lengths that the
// joined file takes its frames' times from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "builtin_show/builtin_show.h"
#include "render/video_stretch.h"
#include "test_folder.h"

namespace intro::render {
namespace {

// The cuts follow the video's length alone (each stretch begins with a key frame, so they shape
// the file), never the processors.
TEST(VideoStretch, CountFollowsTheLength) {
  struct Case {
    std::int64_t frames;
    int stretches;
  };
  const Case cases[] = {
      {2102, 4},    // 30 s of the display's rate
      {100000, 4},  // never more than four
      {600, 2},     // stretches of 250 frames at least
      {749, 2},     //
      {750, 3},     //
      {249, 1},     //
      {0, 1},       // a run that made no frame still has its one stretch
      {1, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(videoStretchCount(c.frames), c.stretches) << c.frames << " frames";
}

// The concat reader starts each stretch at the sum of the lengths before it, in microseconds, and
// moves that to the video's time base to the nearest tick: every stretch must start on its frame.
TEST(VideoStretch, JoinedStretchesKeepEveryFrameOnItsTime) {
  struct Case {
    int fps;
    std::int64_t tickPerSecond, ticksPerFrame;  // the time base ffmpeg gives the frames
  };
  const Case cases[] = {{0, 125875, 1796}, {60, 15360, 256}, {30, 15360, 512}, {25, 12800, 512}};
  for (const Case& c : cases) {
    for (const std::int64_t frames : {1, 2102, 4205, 70086, 4'205'160}) {
      for (int count = 1; count <= 4; ++count) {
        std::int64_t start_us = 0;
        for (int i = 0; i < count; ++i) {
          const std::int64_t first = frames * i / count, end = frames * (i + 1) / count;
          const auto ticks = static_cast<std::int64_t>(
              (static_cast<__int128>(start_us) * c.tickPerSecond + 500'000) / 1'000'000);
          EXPECT_EQ(ticks, first * c.ticksPerFrame)
              << "fps " << c.fps << ", " << frames << " frames in " << count << ", stretch " << i;
          start_us += videoDuration_us(end - first, c.fps);
        }
      }
    }
  }
}

std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Stretches cut anywhere send, one after the other, the frames that one stretch of the whole run
// sends, byte for byte: at the display's rate, at --fps rates that repeat and skip refreshes, and
// through a hold. A stand-in for ffmpeg keeps what it is sent.
TEST(VideoStretch, StretchesTogetherSendTheFramesOfTheWholeRun) {
  const auto folder = intro::testing::testFolder("stretch");
  std::filesystem::create_directories(folder);
  const auto keeper = folder / "keep-frames";
  std::ofstream(keeper) << "#!/bin/sh\neval out=\\${$#}\ncat >\"${out#file:}\"\n";
  std::filesystem::permissions(keeper, std::filesystem::perms::owner_all);
  contract::LoadedShow show{builtin_show::builtinShow(), hw::makeDosPromptScreen("INTRO"),
                            "built-in show"};
  struct Case {
    int fps;
    bool hold;
  };
  for (const Case c : {Case{0, false}, Case{60, false}, Case{100, false}, Case{0, true}}) {
    RenderJob job;
    job.show = &show;
    job.kind = OutputKind::Mp4;
    job.frame.scale = 1;
    job.fps = c.fps;
    job.limit_ns = 3 * hw::kNanosPerSecond;
    if (c.hold)
      job.holds = contract::ScheduledHolds({{hw::kNanosPerSecond, 2 * hw::kNanosPerSecond}});
    const StretchEncoder encoder{keeper.string(), {}};
    std::atomic<bool> abandoned{false};
    std::atomic<std::int64_t> made{0};
    const StretchOutcome whole =
        encodeStretch(job, {0, INT64_MAX, (folder / "whole").string()}, encoder, abandoned, made);
    ASSERT_EQ(whole.error, "");
    ASSERT_GT(whole.frames, 100);
    std::string joined;
    std::int64_t frames = 0;
    const std::int64_t cuts[] = {0, 1, 70, 71, 150, INT64_MAX};
    for (std::size_t i = 0; i + 1 < std::size(cuts); ++i) {
      const auto path = folder / ("part-" + std::to_string(i));
      const StretchOutcome part =
          encodeStretch(job, {cuts[i], cuts[i + 1], path.string()}, encoder, abandoned, made);
      ASSERT_EQ(part.error, "");
      EXPECT_EQ(part.frames, std::min(cuts[i + 1], whole.frames) - cuts[i]) << "stretch " << i;
      joined += contents(path);
      frames += part.frames;
    }
    EXPECT_EQ(frames, whole.frames) << "fps " << c.fps;
    EXPECT_TRUE(joined == contents(folder / "whole")) << "fps " << c.fps << " hold " << c.hold;
  }
  std::filesystem::remove_all(folder);
}

TEST(VideoStretch, FrameRate) {
  EXPECT_EQ(videoFrameRate(0), "125875/1796");  // 25,175,000 / 359,200 Hz, reduced
  EXPECT_EQ(videoFrameRate(60), "60");
  EXPECT_EQ(videoDuration_us(70086, 0), 999'995'678);  // 70,086 x 14,368,000 / 1,007 us
  EXPECT_EQ(videoDuration_us(3, 60), 50'000);
}

}  // namespace
}  // namespace intro::render
