// The checksums of a trace: what the virtual PC reports as changed since the last refresh, and the
// kept checksums that follow those changes, which must always equal checksums taken afresh.
#include <gtest/gtest.h>

#include <random>

#include "builtin_show/builtin_show.h"
#include "hw/virtual_pc.h"
#include "media/refresh_checksums.h"
#include "recording_host.h"

namespace intro {
namespace {

// Each refresh's checksums both ways: kept from refresh to refresh, and taken afresh.
class ChecksumHost : public hw::Host {
 public:
  explicit ChecksumHost(std::vector<hw::Nanos> keys) : keys_(std::move(keys)) {}
  void refreshEnded(const hw::RefreshView& v) override {
    const media::RefreshSums kept = sums_.of(v);
    const bool text = v.mode == hw::VideoMode::Text;
    const std::uint32_t picture =
        text ? media::crc32Of(v.textScreen, v.fontPlane) : media::crc32Of(v.frameBuffer);
    if (kept.picture != picture || kept.dac != media::crc32Of(v.dac)) ++wrong;
    ++refreshes;
    changes.push_back(v.changes);
  }
  std::optional<hw::KeyArrival> takeKey(hw::Nanos t) override { return keys_.take(t); }
  std::optional<hw::Nanos> nextKeyAt() const override { return keys_.nextAt(); }
  bool moreKeysPossible() const override { return keys_.more(); }

  int refreshes = 0, wrong = 0;
  std::vector<hw::DisplayChanges> changes;

 private:
  contract::ScheduledKeys keys_;
  media::RefreshChecksums sums_;
};

TEST(RefreshChecksums, KeptSumsEqualFreshOnesThroughTheBuiltInShow) {
  ChecksumHost host({testing::seconds(20)});
  driver::ShowRun run(builtin_show::builtinShow(), host, hw::makeDosPromptScreen("INTRO"));
  run.setTimeLimit(testing::seconds(60));
  const driver::RunResult result = run.run();
  EXPECT_TRUE(result.completed);
  EXPECT_GT(host.refreshes, 1000);
  EXPECT_EQ(host.wrong, 0);
}

// Random changes anywhere in the frame buffer, from one byte to all of it, and the text and DAC
// parts, through views whose changes say exactly what was written.
TEST(RefreshChecksums, FollowChangesOfAnySizeAndPlace) {
  std::mt19937 random(20);
  std::vector<std::uint8_t> frame(64000), text(4000), font(8192), dac(768);
  media::RefreshChecksums sums;
  for (int n = 0; n < 400; ++n) {
    hw::RefreshView v;
    v.n = n;
    v.mode = n % 50 < 40 ? hw::VideoMode::Graphics : hw::VideoMode::Text;
    const int kind = static_cast<int>(random() % 6);
    std::size_t first = random() % frame.size();
    std::size_t end = first + 1 + random() % (frame.size() - first);
    if (kind == 0) first = 0;
    if (kind == 1) end = frame.size();
    if (kind == 2) end = first + 1;
    if (kind < 4) {
      for (std::size_t i = first; i < end; ++i)
        if (random() % 4 == 0) frame[i] = static_cast<std::uint8_t>(random());
      v.changes.frameFirst = first;
      v.changes.frameEnd = end;
    }
    if (kind == 4) {
      text[random() % text.size()] ^= 1;
      font[random() % font.size()] ^= 1;
      v.changes.text = true;
    }
    if (random() % 3 == 0) {
      dac[random() % dac.size()] = static_cast<std::uint8_t>(random() & 0x3F);
      v.changes.dac = true;
    }
    v.frameBuffer = frame;
    v.textScreen = text;
    v.fontPlane = font;
    v.dac = dac;
    const media::RefreshSums got = sums.of(v);
    const bool inText = v.mode == hw::VideoMode::Text;
    ASSERT_EQ(got.picture, inText ? media::crc32Of(text, font) : media::crc32Of(frame)) << n;
    ASSERT_EQ(got.dac, media::crc32Of(dac)) << n;
  }
}

TEST(DisplayChanges, NameWhatWasWrittenSinceTheLastRefresh) {
  ChecksumHost host({});
  hw::VirtualPC pc(host);
  auto nextRefresh = [&] { pc.advanceTo(hw::refreshStart_ns(pc.refreshesHandedOver() + 1)); };
  pc.setVideoMode(0x13);
  nextRefresh();  // the refreshes during the mode set and the one after it
  ASSERT_FALSE(host.changes.empty());
  EXPECT_TRUE(host.changes[0].frame() && host.changes[0].text &&
              host.changes[0].dac);  // the first: all
  host.changes.clear();
  const std::uint8_t row[3] = {1, 2, 3};
  pc.copyToFrame(1000, row);
  pc.copyToFrame(500, std::span(row, 1));
  nextRefresh();
  pc.setDacRange(7, 1, row);
  nextRefresh();
  nextRefresh();  // nothing
  (void)pc.frameBuffer();
  nextRefresh();
  ASSERT_EQ(host.changes.size(), 4u);
  const auto& c = host.changes;
  EXPECT_EQ(c[0].frameFirst, 500u);
  EXPECT_EQ(c[0].frameEnd, 1003u);
  EXPECT_FALSE(c[0].dac || c[0].text);
  EXPECT_TRUE(c[1].dac && !c[1].frame() && !c[1].text);
  EXPECT_FALSE(c[2].dac || c[2].frame() || c[2].text);
  EXPECT_EQ(c[3].frameFirst, 0u);
  EXPECT_EQ(c[3].frameEnd, 64000u);
}

}  // namespace
}  // namespace intro
