// The band's composition, which works eight or sixteen pixels at a time, against the rule pixel
// by pixel: a band pixel covers the picture where it is not 0 and the picture's colour is not
// masked, in columns bandLeft up to bandRight (cut at 320).
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <utility>
#include <vector>

#include "scroller/band.h"
#include "scroller/band_compose.h"
#include "test_script_support.h"

namespace intro {
namespace {

struct ComposeCase {
  const char* name;
  std::uint16_t left, right;
  std::vector<std::uint16_t> masks;  // all eight entries
  int bandZeroPercent;               // how much of the band is transparent
};

void PrintTo(const ComposeCase& c, std::ostream* os) { *os << c.name; }

class ComposeByRule : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(ComposeByRule, EveryPixelAsTheRuleGivesIt) {
  const ComposeCase& c = GetParam();
  auto show = testing::bareShow();
  payload::PayloadImage& image = show->image;
  std::mt19937 random(1234);
  // Few picture colours, so masked ones are met often; band pixels in runs and singly.
  auto pixels = image.picturePixels();
  for (auto& p : pixels) p = static_cast<std::uint8_t>(random() % 12 * 23);
  auto band = image.span(payload::field::ScrollBand);
  for (std::size_t i = 0; i < band.size();) {
    const std::size_t run = 1 + random() % 13;
    const bool empty = static_cast<int>(random() % 100) < c.bandZeroPercent;
    for (std::size_t k = 0; k < run && i < band.size(); ++k, ++i)
      band[i] = empty ? 0 : static_cast<std::uint8_t>(random() % 4 == 0 ? 0x80 : random());
  }
  image.setU16(payload::field::bandLeft, c.left);
  image.setU16(payload::field::bandRight, c.right);
  for (int e = 0; e < 8; ++e) image.setU16(payload::field::maskColours, c.masks[e], e);

  for (const std::uint16_t bandRow : {std::uint16_t{0}, std::uint16_t{37}, std::uint16_t{165}}) {
    image.setU16(payload::field::bandRow, bandRow);
    scroller::composeBand(show->ctx);
    const auto frame = show->pc.frameBuffer();
    const std::size_t right = std::min<std::size_t>(c.right, payload::kScreenWidth);
    for (std::size_t r = 0; r < payload::kBandRows; ++r) {
      for (std::size_t x = 0; x < payload::kScreenWidth; ++x) {
        const std::size_t at = payload::kScreenWidth * (bandRow + r) + x;
        const std::uint8_t b = band[payload::kBandWidth * r + x], p = pixels[at];
        const bool covers = x >= c.left && x < right && b != 0 && !scroller::isMasked(show->ctx, p);
        ASSERT_EQ(frame[at], covers ? b : p) << "row " << bandRow + r << ", column " << x;
      }
    }
  }
}

const std::vector<std::uint16_t> kNoMasks(8, 277);
const std::vector<std::uint16_t> kThreeMasks = {0, 277, 46, 46, 300, 253, 277, 256};
const std::vector<std::uint16_t> kEightMasks = {0, 23, 46, 69, 92, 115, 138, 161};

INSTANTIATE_TEST_SUITE_P(
    Cases, ComposeByRule,
    ::testing::Values(ComposeCase{"WholeWidthNoMasks", 0, 320, kNoMasks, 30},
                      ComposeCase{"WholeWidthMasks", 0, 320, kThreeMasks, 30},
                      ComposeCase{"DenseBandManyMasks", 0, 320, kEightMasks, 0},
                      ComposeCase{"SparseBand", 0, 320, kThreeMasks, 90},
                      ComposeCase{"UnalignedEdges", 3, 317, kThreeMasks, 20},
                      ComposeCase{"UnalignedEdgesNoMasks", 13, 290, kNoMasks, 20},
                      ComposeCase{"NarrowerThanEight", 101, 106, kThreeMasks, 0},
                      ComposeCase{"RightBeyondTheScreen", 7, 65535, kEightMasks, 10},
                      ComposeCase{"Reversed", 200, 100, kNoMasks, 0},
                      ComposeCase{"LeftBeyondTheScreen", 400, 500, kThreeMasks, 0}),
    [](const auto& test) { return std::string(test.param.name); });

// The vector way against the eight-at-a-time way, which other processors take: random bands
// and pictures of a few colours (250 to 255 and 0 to 5, so masks are met, singly and in runs,
// across the wrap from 255 to 0), every number of masked colours, random edges.
TEST(ComposeWays, SixteenAtATimeGivesTheBytesOfEightAtATime) {
  if constexpr (!scroller::kComposeHasVectors) GTEST_SKIP() << "no 16-byte vectors here";
#if defined(__SSE2__)
  constexpr std::size_t kRows = 5, kBandStride = 328, kPictureStride = 320;
  std::mt19937 random(77);
  std::vector<std::uint8_t> band(kRows * kBandStride), picture(kRows * kPictureStride);
  const auto colour = [&] { return static_cast<std::uint8_t>(250 + random() % 12); };
  for (int round = 0; round < 2000; ++round) {
    const int zeroPercent = static_cast<int>(random() % 101);
    for (auto& b : band) b = static_cast<int>(random() % 100) < zeroPercent ? 0 : colour();
    for (auto& p : picture) p = colour();
    scroller::MaskedColours masked;
    masked.count = random() % 9;
    for (std::size_t i = 0; i < masked.count; ++i) masked.colours[i] = colour();
    // Right within the rows, as composeBand cuts it; left anywhere, and most often below right.
    std::size_t left = random() % 330, right = random() % 321;
    if (round % 4 != 0 && left > right) std::swap(left, right);
    right = std::min<std::size_t>(right, kPictureStride);
    const scroller::BandRows rows{band.data(), kBandStride, nullptr, kPictureStride,
                                  kRows,       left,        right};
    std::vector<std::uint8_t> eight = picture, sixteen = picture;
    auto eightRows = rows, sixteenRows = rows;
    eightRows.picture = eight.data();
    sixteenRows.picture = sixteen.data();
    scroller::composeRowsEightAtATime(eightRows, masked);
    scroller::composeRowsSixteenAtATime(sixteenRows, masked);
    ASSERT_EQ(eight, sixteen) << "round " << round << ", columns " << left << " to " << right
                              << ", " << masked.count << " masked";
  }
#endif
}

}  // namespace
}  // namespace intro
