// The colours and codes of GIF frames: each frame's table holds the colours it draws, once each;
// recurring colours go into the global table; a pixel that may be coded two ways decodes to one of
// them; and a GIF written into a pipe (no global table) shows the same pictures as into a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "media/gif_animation.h"
#include "media/gif_colours.h"
#include "media/gif_encoder.h"
#include "media/gif_reader.h"
#include "recording_host.h"

namespace intro::media {
namespace {

using intro::testing::seconds;

gif::ColourTable distinctColours(int count) {
  gif::ColourTable table;
  table.count = count;
  for (int i = 0; i < 3 * count; ++i)
    table.rgb[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 53 + i / 3 * 7 + 1);
  return table;
}

// Pixels that may be coded as either of two indexes decode to one of them, at every code size,
// through table clears and a table kept full to the frame's end; pixels of one index decode to it.
TEST(GifCodes, EitherIndexOfAPixelDecodesToOneOfThem) {
  struct Case {
    int colours, width, height;
    int bothPercent;  // pixels with two indexes
  };
  const Case cases[] = {{2, 17, 5, 50},     {3, 640, 480, 60}, {5, 301, 199, 90},
                        {17, 640, 480, 30}, {64, 640, 100, 0}, {200, 640, 480, 70},
                        {256, 1, 1, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.colours << " colours, " << c.width << "x" << c.height);
    std::mt19937 random(static_cast<unsigned>(c.colours));
    const std::size_t n = static_cast<std::size_t>(c.width) * c.height;
    std::vector<std::uint8_t> preferred(n), other(n);
    std::uint8_t run = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (random() % 9 == 0) run = static_cast<std::uint8_t>(random() % c.colours);  // runs
      preferred[i] = random() % 4 == 0 ? static_cast<std::uint8_t>(random() % c.colours) : run;
      other[i] = static_cast<int>(random() % 100) < c.bothPercent
                     ? static_cast<std::uint8_t>(random() % c.colours)
                     : preferred[i];
    }
    const gif::ColourTable table = distinctColours(c.colours);
    std::vector<std::uint8_t> file;
    gif::appendHeader(file, c.width, c.height);
    gif::appendFrame(file, {0, 0, c.width, c.height}, {preferred.data(), other.data(), c.colours},
                     &table, 3);
    gif::appendTrailer(file);
    GifInfo info;
    int wrong = 0;
    ASSERT_EQ(readGif(file, info,
                      [&](const GifFrameView& f) {
                        for (std::size_t i = 0; i < n; ++i) {
                          const std::uint8_t* got = &f.canvas[3 * i];
                          wrong += std::memcmp(got, &table.rgb[3u * preferred[i]], 3) != 0 &&
                                   std::memcmp(got, &table.rgb[3u * other[i]], 3) != 0;
                        }
                      }),
              "");
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(info.frames, 1);
  }
}

TEST(GifColours, RecurringColoursGetGlobalEntriesFromOne) {
  GifGlobalColours global;
  const std::vector<std::uint32_t> first = {0x000010, 0x102030, 0xFFFFFF};
  EXPECT_FALSE(global.entriesFor(first));  // never drawn before
  EXPECT_EQ(global.table().count, 1);      // entry 0 only, the transparent index
  EXPECT_EQ(global.entriesFor(first), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_FALSE(global.entriesFor({0x102030, 0x445566}));  // one new colour
  EXPECT_EQ(global.entriesFor({0x102030, 0x445566}), (std::vector<std::uint8_t>{2, 4}));
  EXPECT_EQ(global.entryOf(0xFFFFFF), std::optional<std::uint8_t>(3));
  EXPECT_FALSE(global.entryOf(0x123456));
  EXPECT_EQ(global.table().rgb[3 * 4], 0x44);
  // Full at 256 entries: a colour that comes later has none.
  std::vector<std::uint32_t> many;
  for (std::uint32_t c = 0; c < 300; ++c) many.push_back(0x800000 + c);
  global.entriesFor(many);
  EXPECT_FALSE(global.entriesFor(many));
  EXPECT_EQ(global.table().count, 256);
}

TEST(GifColours, AFrameTableHoldsEachColourItDrawsOnce) {
  PackedColours packed{};
  for (std::size_t i = 0; i < packed.size(); ++i) packed[i] = static_cast<std::uint32_t>(i * 99);
  packed[9] = packed[7];  // two indexes of one colour
  DrawnIndexes drawn{};
  drawn[3] = drawn[7] = drawn[9] = true;
  const FramePalette local = framePalette(drawn, packed, true, nullptr);
  ASSERT_TRUE(local.local);
  EXPECT_EQ(local.local->count, 2);
  EXPECT_EQ(local.transparent, std::optional<std::uint8_t>(2));
  EXPECT_EQ(local.entries, 3);
  EXPECT_EQ(local.entryOf[7], local.entryOf[9]);
  EXPECT_NE(local.entryOf[3], local.entryOf[7]);
  EXPECT_EQ(local.entryOf[4], 2);  // not drawn, not in the table: only transparent
  // The first frame draws every colour itself and has no transparent index.
  const FramePalette first = framePalette(drawn, packed, false, nullptr);
  EXPECT_FALSE(first.transparent);
  EXPECT_EQ(first.entries, 2);
}

IndexedImage turningPicture(int k) {
  IndexedImage p;
  p.width = 40;
  p.height = 25;
  p.pixels.resize(1000);
  for (std::size_t i = 0; i < p.pixels.size(); ++i)
    p.pixels[i] = static_cast<std::uint8_t>(i % 40 < 20 ? i / 40 % 8 : 100 + (i * 7 + k) % 5);
  for (int c = 0; c < 256; ++c)  // colours 0 to 7 turn; some indexes share a colour
    for (int ch = 0; ch < 3; ++ch)
      p.palette[static_cast<std::size_t>(3 * c + ch)] =
          static_cast<std::uint8_t>(c < 8 ? ((c + k) % 8) * 30 + ch : (c % 3) * 70 + ch);
  return p;
}

void animationInto(std::FILE* f) {
  GifAnimation gif(f, 80, 60);
  for (int k = 0; k < 12; ++k) gif.add(turningPicture(k), static_cast<hw::Nanos>(k) * seconds(0.1));
  EXPECT_TRUE(gif.finish(seconds(1.2)));
}

std::vector<std::vector<std::uint8_t>> canvases(const std::vector<std::uint8_t>& file) {
  std::vector<std::vector<std::uint8_t>> out;
  GifInfo info;
  EXPECT_EQ(
      readGif(file, info,
              [&](const GifFrameView& v) { out.emplace_back(v.canvas.begin(), v.canvas.end()); }),
      "");
  return out;
}

// Into a file the animation has a global table; into a pipe, which cannot be written again at its
// start, every frame keeps its own: the pictures are the same, and they are the refreshes'.
TEST(GifColours, APipeAndAFileShowTheSamePictures) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  animationInto(file);
  std::vector<std::uint8_t> fromFile(static_cast<std::size_t>(std::ftell(file)));
  std::rewind(file);
  ASSERT_EQ(std::fread(fromFile.data(), 1, fromFile.size(), file), fromFile.size());
  std::fclose(file);

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::FILE* pipe = ::fdopen(ends[1], "wb");
  animationInto(pipe);  // small enough for the pipe's buffer
  std::fclose(pipe);
  std::vector<std::uint8_t> fromPipe;
  std::uint8_t buffer[4096];
  for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
    fromPipe.insert(fromPipe.end(), buffer, buffer + got);
  ::close(ends[0]);

  ASSERT_GT(fromFile.size(), 13u);
  ASSERT_GT(fromPipe.size(), 13u);
  EXPECT_TRUE(fromFile[10] & 0x80) << "a global table";
  EXPECT_FALSE(fromPipe[10] & 0x80) << "no global table";
  const auto shownByFile = canvases(fromFile), shownByPipe = canvases(fromPipe);
  ASSERT_EQ(shownByFile.size(), 12u);
  EXPECT_EQ(shownByFile, shownByPipe);
  for (int k = 0; k < 12; ++k) {
    const IndexedImage p = turningPicture(k);
    int wrong = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 80; ++x)
        wrong +=
            std::memcmp(
                &shownByFile[static_cast<std::size_t>(k)][3 * static_cast<std::size_t>(y * 80 + x)],
                &p.palette[3u * p.pixels[static_cast<std::size_t>(y * 25 / 60 * 40 + x / 2)]],
                3) != 0;
    EXPECT_EQ(wrong, 0) << "picture " << k;
  }
}

}  // namespace
}  // namespace intro::media
