// Video frames as the encoder takes them: nearest-neighbour scaling and YUV 4:2:0 colours.
#include <gtest/gtest.h>

#include <random>

#include "media/video_frame.h"

namespace intro::media {
namespace {

IndexedImage pictureOf(int width, int height) {
  IndexedImage p;
  p.width = width;
  p.height = height;
  p.pixels.assign(static_cast<std::size_t>(width) * height, 0);
  return p;
}

void setColour(IndexedImage& p, int index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  p.palette[3 * index] = r;
  p.palette[3 * index + 1] = g;
  p.palette[3 * index + 2] = b;
}

// Black, white, pure red and blue give the studio-range values every decoder expects.
TEST(VideoFrame, ColoursTakeTheirStudioRangeValues) {
  struct Case {
    std::uint8_t r, g, b;
    int y, u, v;
  };
  const Case cases[] = {{0, 0, 0, 16, 128, 128},
                        {255, 255, 255, 235, 128, 128},
                        {255, 0, 0, 82, 90, 240},
                        {0, 0, 255, 41, 240, 110}};
  for (const Case& c : cases) {
    IndexedImage p = pictureOf(2, 2);
    setColour(p, 0, c.r, c.g, c.b);
    const NearestScaler scaler(2, 2, 2, 2);
    std::vector<std::uint8_t> yuv;
    indexedToYuv420(p, scaler, yuv);
    ASSERT_EQ(yuv.size(), 6u);
    EXPECT_EQ(yuv[0], c.y);
    EXPECT_EQ(yuv[4], c.u);
    EXPECT_EQ(yuv[5], c.v);
  }
}

// Scaled 2 x 2, every source pixel fills one whole chroma block: its colour stays its own, and
// rows that repeat a source row equal it, whatever the picture.
TEST(VideoFrame, EdgesStaySharpAndRepeatedRowsMatchTheirSource) {
  std::mt19937 random(7);
  IndexedImage p = pictureOf(32, 20);
  for (auto& px : p.pixels) px = static_cast<std::uint8_t>(random());
  for (auto& c : p.palette) c = static_cast<std::uint8_t>(random());
  const NearestScaler scaler(32, 20, 64, 48);
  std::vector<std::uint8_t> yuv;
  indexedToYuv420(p, scaler, yuv);
  ASSERT_EQ(yuv.size(), yuv420Bytes(64, 48));
  IndexedImage single = pictureOf(2, 2);
  const NearestScaler one(2, 2, 2, 2);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const std::uint8_t index =
          p.pixels[static_cast<std::size_t>(scaler.sourceRow(y) * 32 + x / 2)];
      single.palette = p.palette;
      std::fill(single.pixels.begin(), single.pixels.end(), index);
      std::vector<std::uint8_t> alone;
      indexedToYuv420(single, one, alone);
      ASSERT_EQ(yuv[static_cast<std::size_t>(y * 64 + x)], alone[0]) << x << "," << y;
      // Chroma rows whose two lines show the same source row carry that pixel's colour exactly.
      if (y % 2 == 0 && scaler.sourceRow(y) == scaler.sourceRow(y + 1) && x % 2 == 0) {
        const std::size_t at = static_cast<std::size_t>(y / 2 * 32 + x / 2);
        EXPECT_EQ(yuv[64 * 48 + at], alone[4]);
        EXPECT_EQ(yuv[64 * 48 + 32 * 24 + at], alone[5]);
      }
    }
}

}  // namespace
}  // namespace intro::media
