// Pictures and sound as files: refreshes as exact palette pictures, nearest-neighbour scaling,
// PNG (decoded with libpng), GIF (decoded by the strict reader) and WAV.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "media/frame_scaler.h"
#include "media/gif_animation.h"
#include "media/gif_encoder.h"
#include "media/gif_reader.h"
#include "media/in_order_jobs.h"
#include "media/png_series.h"
#include "media/png_writer.h"
#include "media/refresh_image.h"
#include "media/wav_writer.h"
#include "payload/payload_builder.h"
#include "recording_host.h"

namespace intro::media {
namespace {

using intro::testing::RecordedRefresh;
using intro::testing::seconds;
using intro::testing::TestRun;

hw::RefreshView viewOf(const RecordedRefresh& r) {
  hw::RefreshView v;
  v.n = r.n;
  v.start_ns = r.start_ns;
  v.end_ns = r.end_ns;
  v.mode = r.mode;
  v.blank = r.blank;
  v.dac = r.dac;
  if (r.mode == hw::VideoMode::Graphics) {
    v.frameBuffer = r.frame;
  } else {
    v.textScreen = std::span(r.frame).first(4000);
    v.fontPlane = std::span(r.frame).subspan(4000);
  }
  return v;
}

struct DecodedPng {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

DecodedPng decodePng(const std::vector<std::uint8_t>& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size())) << image.message;
  image.format = PNG_FORMAT_RGB;
  DecodedPng out{static_cast<int>(image.width), static_cast<int>(image.height),
                 std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) << image.message;
  return out;
}

// What the monitor showed at output pixel (x, y) of a width x height frame, straight from the
// recorded refresh: the frame buffer byte under it through the DAC.
std::array<std::uint8_t, 3> expectedGraphicsColour(const RecordedRefresh& r, int x, int y,
                                                   int width, int height) {
  const int sx = x * 320 / width, sy = y * 200 / height;
  const std::uint8_t index = r.frame[static_cast<std::size_t>(320 * sy + sx)];
  std::array<std::uint8_t, 3> c{};
  for (int k = 0; k < 3; ++k) {
    const int v = r.dac[3u * index + k];
    c[k] = static_cast<std::uint8_t>(std::lround(v * 255.0 / 63.0));
  }
  return c;
}

TEST(Media, DacComponentsScaleTo8BitsRounded) {
  struct Case {
    std::uint8_t dac, expected;
  };
  for (auto [dac, expected] : {Case{0, 0}, Case{1, 4}, Case{31, 125}, Case{32, 130}, Case{62, 251},
                               Case{63, 255}, Case{0x7F, 255}})
    EXPECT_EQ(dacTo8Bit(dac), expected) << int{dac};
  for (int v = 0; v < 64; ++v)
    EXPECT_EQ(dacTo8Bit(static_cast<std::uint8_t>(v)), std::lround(v * 255.0 / 63.0));
}

TEST(Media, PngSnapshotShowsTheDacColoursOfTheRefresh) {
  TestRun t(payload::makeTestPatternPayload(), {seconds(3)});
  ASSERT_TRUE(t.go().completed);
  // A refresh of the running show (picture, band and cycled colours), and its next one.
  for (std::size_t k : {std::size_t{150}, std::size_t{151}}) {
    const RecordedRefresh& r = t.host.refreshes.at(k);
    ASSERT_EQ(r.mode, hw::VideoMode::Graphics);
    ASSERT_FALSE(r.blank);
    IndexedImage picture;
    refreshToIndexed(viewOf(r), picture);
    for (auto [w, h] : {std::pair{640, 480}, std::pair{320, 200}, std::pair{333, 251}}) {
      const NearestScaler scaler(picture.width, picture.height, w, h);
      std::vector<std::uint8_t> scaled(static_cast<std::size_t>(w) * h);
      scaler.scale(picture.pixels.data(), {0, 0, w, h}, scaled.data());
      for (int level : {kPngQuickest, kPngSmallest}) {
        std::vector<std::uint8_t> file;
        ASSERT_EQ(encodePng({w, h, scaled.data(), picture.palette}, file, level), "");
        const DecodedPng png = decodePng(file);
        ASSERT_EQ(png.width, w);
        ASSERT_EQ(png.height, h);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const auto want = expectedGraphicsColour(r, x, y, w, h);
            wrong += std::memcmp(&png.rgb[3 * (static_cast<std::size_t>(y) * w + x)], want.data(),
                                 3) != 0;
          }
        EXPECT_EQ(wrong, 0) << "refresh " << r.n << " at " << w << "x" << h;
      }
    }
  }
}

// Each file of a series is the file its picture gives coded alone, whatever came before it: the
// rows that the picture before had are taken from its file, the rest coded afresh.
TEST(Media, PngSeriesFileIsThePictureCodedAlone) {
  std::mt19937 random(5);
  auto randomPicture = [&](int width, int height) {
    IndexedImage p;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<std::size_t>(width) * height);
    for (auto& i : p.pixels) i = static_cast<std::uint8_t>(random() % 40);
    for (auto& v : p.palette) v = static_cast<std::uint8_t>(random());
    return p;
  };
  auto changeRow = [&](IndexedImage p, int y) {
    for (int x = 0; x < p.width; ++x)
      p.pixels[static_cast<std::size_t>(y * p.width + x)] = static_cast<std::uint8_t>(random());
    return p;
  };
  const IndexedImage first = randomPicture(96, 40);
  IndexedImage recoloured = first;
  recoloured.palette = randomPicture(1, 1).palette;
  const IndexedImage oneRow = changeRow(recoloured, 25);  // rows 63 and 64 of the file: two groups
  const IndexedImage lastRow = changeRow(oneRow, 39);
  const IndexedImage small = randomPicture(50, 30);
  struct Step {
    const char* what;
    const IndexedImage* picture;
    int width, height;  // of the file (rows not a whole number of groups)
  };
  const Step steps[] = {{"the first", &first, 200, 100},
                        {"only colours changed", &recoloured, 200, 100},
                        {"one row changed", &oneRow, 200, 100},
                        {"the same again", &oneRow, 200, 100},
                        {"another picture size", &small, 200, 100},
                        {"another file size", &small, 64, 33},
                        {"back, the last row changed", &lastRow, 200, 100},
                        {"at the picture's own size", &lastRow, 96, 40}};
  PngSeries series(kPngQuickest);
  InOrderJobs<PngSeries::Png> workers(3);
  std::vector<PngSeries::Png> files;
  auto take = [&](PngSeries::Png png) { files.push_back(std::move(png)); };
  for (const Step& s : steps) workers.run(series.next(*s.picture, s.width, s.height), take);
  workers.finish(take);
  ASSERT_EQ(files.size(), std::size(steps));
  for (std::size_t k = 0; k < files.size(); ++k) {
    const Step& s = steps[k];
    ASSERT_EQ(files[k].error, "") << s.what;
    PngSeries alone(kPngQuickest);
    EXPECT_EQ(files[k].bytes(), alone.next(*s.picture, s.width, s.height)().bytes()) << s.what;
    const DecodedPng png = decodePng(files[k].bytes());
    ASSERT_EQ(png.width, s.width) << s.what;
    ASSERT_EQ(png.height, s.height) << s.what;
    const NearestScaler scaler(s.picture->width, s.picture->height, s.width, s.height);
    std::vector<std::uint8_t> scaled(static_cast<std::size_t>(s.width) * s.height);
    scaler.scale(s.picture->pixels.data(), {0, 0, s.width, s.height}, scaled.data());
    int wrong = 0;
    for (std::size_t i = 0; i < scaled.size(); ++i)
      wrong += std::memcmp(&png.rgb[3 * i], &s.picture->palette[3u * scaled[i]], 3) != 0;
    EXPECT_EQ(wrong, 0) << s.what;
  }
}

TEST(Media, TextRefreshShowsNineDotCellsThroughTheAttributeColours) {
  hw::TextScreenBytes screen{};
  // A full block (line graphics: the ninth dot repeats the eighth) and the inverse bullet (code
  // 8, not line graphics: the ninth dot is background), white on blue, then black on grey.
  const std::uint8_t cells[][2] = {{0xDB, 0x1F}, {0x08, 0x1F}, {0xDB, 0x70}, {0x08, 0x70}};
  for (int i = 0; i < 4; ++i) {
    screen[2 * i] = cells[i][0];
    screen[2 * i + 1] = cells[i][1];
  }
  payload::PayloadImage p = payload::makeTestPatternPayload();
  payload::setEffects(p, 1, 0, 0);  // a start effect, so that text refreshes are shown
  TestRun t(p, {0}, true, screen);
  ASSERT_TRUE(t.go().completed);
  ASSERT_FALSE(t.host.refreshes.empty());
  const RecordedRefresh& r = t.host.refreshes.front();
  ASSERT_EQ(r.mode, hw::VideoMode::Text);
  ASSERT_FALSE(r.blank);
  IndexedImage picture;
  refreshToIndexed(viewOf(r), picture);
  ASSERT_EQ(picture.width, 720);
  ASSERT_EQ(picture.height, 400);
  const auto& toDac = hw::textAttributeToDac();
  for (int cell = 0; cell < 4; ++cell) {
    const std::uint8_t ch = cells[cell][0], attr = cells[cell][1];
    for (int y = 0; y < 16; ++y) {
      const std::uint8_t bits = r.frame[4000 + 32u * ch + y];
      for (int x = 0; x < 9; ++x) {
        const bool on = x < 8 ? (bits >> (7 - x)) & 1 : ch == 0xDB && (bits & 1);
        const std::uint8_t dac = on ? toDac[attr & 15] : toDac[attr >> 4];
        EXPECT_EQ(picture.pixels[static_cast<std::size_t>(y) * 720 + 9 * cell + x], dac)
            << "cell " << cell << " dot " << x << " line " << y;
      }
    }
  }
  for (int i = 0; i < 768; ++i) EXPECT_EQ(picture.palette[i], dacTo8Bit(r.dac[i]));
  RgbImage rgb;
  refreshToRgb(viewOf(r), rgb);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i)
    ASSERT_EQ(std::memcmp(&rgb.rgb[3 * i], &picture.palette[3u * picture.pixels[i]], 3), 0) << i;
}

TEST(Media, BlankRefreshIsBlack) {
  RecordedRefresh r{0,
                    0,
                    1,
                    hw::VideoMode::Graphics,
                    true,
                    std::vector<std::uint8_t>(64000, 7),
                    std::vector<std::uint8_t>(768, 63)};
  RgbImage rgb;
  refreshToRgb(viewOf(r), rgb);
  EXPECT_EQ(std::count(rgb.rgb.begin(), rgb.rgb.end(), 0), 320 * 200 * 3);
}

TEST(Media, NearestScalingTakesTheSourceDotAtTheTopLeft) {
  struct Case {
    int src, dst;
    std::vector<int> firstSources;  // the source index of output 0, 1, 2, ...
  };
  const Case cases[] = {
      {320, 640, {0, 0, 1, 1, 2, 2}},
      {200, 480, {0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 4, 4, 5}},  // rows shown 2 or 3 times
      {720, 640, {0, 1, 2, 3, 4, 5, 6, 7, 9, 10}},          // the ninth dot of a cell is dropped
      {400, 480, {0, 0, 1, 2, 3, 4, 5, 5}},
      {320, 320, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> src(static_cast<std::size_t>(c.src));
    for (int i = 0; i < c.src; ++i) src[i] = static_cast<std::uint8_t>(i);
    const NearestScaler horizontal(c.src, 1, c.dst, 1);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(c.dst));
    horizontal.scale(src.data(), {0, 0, c.dst, 1}, out.data());
    for (std::size_t i = 0; i < c.firstSources.size(); ++i)
      EXPECT_EQ(out[i], static_cast<std::uint8_t>(c.firstSources[i]))
          << c.src << "->" << c.dst << " at " << i;
    EXPECT_EQ(out.back(), static_cast<std::uint8_t>((c.dst - 1) * c.src / c.dst));
  }
}

TEST(Media, ScaledRectangleShowsExactlyTheChangedSourceDots) {
  const NearestScaler s(320, 200, 640, 480);
  EXPECT_EQ(s.dstRectShowing({5, 7, 1, 1}), (PixelRect{10, 17, 2, 3}));  // rows 17-19 show row 7
  EXPECT_EQ(s.dstRectShowing({0, 0, 320, 200}), (PixelRect{0, 0, 640, 480}));
  const NearestScaler text(720, 400, 640, 480);
  EXPECT_TRUE(text.dstRectShowing({8, 0, 1, 16}).empty());  // a ninth dot is not shown at 640
  EXPECT_EQ(text.dstRectShowing({8, 0, 2, 1}), (PixelRect{8, 0, 1, 2}));
  // A sub-rectangle comes out as the same pixels as the whole picture.
  std::vector<std::uint8_t> src(64000);
  std::mt19937 rng(1);
  for (auto& b : src) b = static_cast<std::uint8_t>(rng());
  std::vector<std::uint8_t> whole(640 * 480), part(33 * 21);
  s.scale(src.data(), {0, 0, 640, 480}, whole.data());
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(whole[y * 640 + x], src[y * 200 / 480 * 320 + x / 2]);
  // Every alignment and width, across the sixteen dots that double at a time.
  for (const PixelRect r :
       {PixelRect{101, 77, 33, 21}, PixelRect{0, 3, 640, 2}, PixelRect{1, 0, 639, 1},
        PixelRect{2, 5, 31, 3}, PixelRect{3, 9, 64, 2}, PixelRect{607, 1, 33, 4}}) {
    part.assign(static_cast<std::size_t>(r.width) * r.height, 0);
    s.scale(src.data(), r, part.data());
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x)
        ASSERT_EQ(part[y * r.width + x], whole[(r.y + y) * 640 + r.x + x])
            << r.x << "," << r.y << " " << r.width << "x" << r.height;
  }
  // The source pixels a part shows.
  EXPECT_EQ(s.srcRectShown({10, 17, 2, 3}), (PixelRect{5, 7, 1, 1}));
  EXPECT_EQ(s.srcRectShown({11, 16, 2, 5}), (PixelRect{5, 6, 2, 3}));
  EXPECT_EQ(s.srcRectShown({0, 0, 640, 480}), (PixelRect{0, 0, 320, 200}));
  EXPECT_TRUE(s.srcRectShown({}).empty());
}

std::array<std::uint8_t, 768> testPalette() {
  std::array<std::uint8_t, 768> p{};
  for (int i = 0; i < 768; ++i) p[i] = static_cast<std::uint8_t>(i * 37 + i / 3);
  return p;
}

TEST(Media, GifFramesDecodeToTheirIndexes) {
  struct Case {
    const char* what;
    int width, height, colours;  // colours 0: one run of a single colour; below 0: a pattern
  };
  const Case cases[] = {{"one pixel", 1, 1, 256},
                        {"a few", 7, 3, 4},
                        {"a long line of one colour", 5000, 1, 0},
                        {"noise of 256 colours (many table clears)", 640, 480, 256},
                        {"noise of 2 colours", 301, 199, 2},
                        {"stripes", 640, 480, -1},
                        {"runs of every length, three colours taking turns", 640, 480, -2},
                        {"runs of one colour between noise, as transparency gives", 640, 480, -3}};
  const auto palette = testPalette();
  for (const Case& c : cases) {
    std::vector<std::uint8_t> indexes(static_cast<std::size_t>(c.width) * c.height);
    std::mt19937 rng(7);
    std::size_t runLeft = 0, run = 0;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
      if (c.colours > 0) {
        indexes[i] = static_cast<std::uint8_t>(rng() % c.colours);
      } else if (c.colours == 0) {
        indexes[i] = 9;
      } else if (c.colours == -1) {
        indexes[i] = static_cast<std::uint8_t>((i / 3 + i / 640) % 32 + 112);
      } else {
        if (runLeft == 0) runLeft = ++run % 700 + 1;
        --runLeft;
        indexes[i] = c.colours == -2 ? static_cast<std::uint8_t>(run % 3 + 40)
                     : run % 2       ? std::uint8_t{255}
                                     : static_cast<std::uint8_t>(rng() % 4);
      }
    }
    std::vector<std::uint8_t> file;
    gif::appendHeader(file, c.width, c.height);
    gif::appendFrame(file, {0, 0, c.width, c.height}, indexes.data(), palette, 7);
    gif::appendTrailer(file);
    GifInfo info;
    int wrong = -1;
    const std::string error = readGif(file, info, [&](const GifFrameView& f) {
      wrong = 0;
      for (std::size_t i = 0; i < indexes.size(); ++i)
        wrong += std::memcmp(&f.canvas[3 * i], &palette[3u * indexes[i]], 3) != 0;
    });
    EXPECT_EQ(error, "") << c.what;
    EXPECT_EQ(wrong, 0) << c.what;
    EXPECT_EQ(info.frames, 1) << c.what;
    EXPECT_EQ(info.totalDelay_cs, 7) << c.what;
    EXPECT_TRUE(info.loops);
  }
}

TEST(Media, GifReaderRefusesDamagedFiles) {
  const auto palette = testPalette();
  std::vector<std::uint8_t> indexes(40 * 30);
  for (std::size_t i = 0; i < indexes.size(); ++i) indexes[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint8_t> file;
  gif::appendHeader(file, 40, 30);
  gif::appendFrame(file, {0, 0, 40, 30}, indexes.data(), palette, 5);
  gif::appendTrailer(file);
  GifInfo info;
  ASSERT_EQ(readGif(file, info), "");
  for (std::size_t n = 0; n < file.size(); ++n)
    EXPECT_NE(readGif(std::span(file).first(n), info), "") << "cut at " << n;
  // The frame outside the screen, a screen too large, and every byte of the data changed: an
  // error or a picture, never a read outside the file.
  auto damaged = file;
  damaged[6] = 10;  // screen width 10 < frame width 40
  EXPECT_NE(readGif(damaged, info), "");
  damaged = file;
  damaged[7] = 0xFF;
  EXPECT_NE(readGif(damaged, info), "");
  for (std::size_t at = 13; at < file.size(); ++at) {
    damaged = file;
    damaged[at] ^= 0x5A;
    readGif(damaged, info);
  }
}

IndexedImage flatPicture(int width, int height, std::uint8_t index,
                         std::array<std::uint8_t, 3> colour) {
  IndexedImage p;
  p.width = width;
  p.height = height;
  p.pixels.assign(static_cast<std::size_t>(width) * height, index);
  std::copy(colour.begin(), colour.end(), p.palette.begin() + 3 * index);
  return p;
}

struct GifRecord {
  std::vector<int> delays;
  std::vector<PixelRect> rects;
  std::vector<std::vector<std::uint8_t>> canvases;
};

GifRecord decodeFile(std::FILE* f, bool keepCanvases = true) {
  std::fflush(f);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::ftell(f)));
  std::rewind(f);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
  GifRecord rec;
  GifInfo info;
  EXPECT_EQ(readGif(bytes, info,
                    [&](const GifFrameView& v) {
                      rec.delays.push_back(v.delay_cs);
                      rec.rects.push_back(v.rect);
                      if (keepCanvases) rec.canvases.emplace_back(v.canvas.begin(), v.canvas.end());
                    }),
            "");
  return rec;
}

// Pictures that change every other refresh, as the main loop's frames do, and some that change
// every refresh, as a fade does: each frame of the GIF must start within half a centisecond of
// the moment its picture first showed, and the whole must last exactly as long as the run.
TEST(Media, GifKeepsTrueTimingOverTenSeconds) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  GifAnimation gif(f, 32, 24);
  const hw::Nanos end_ns = seconds(10);
  std::vector<hw::Nanos> firstShown;  // of picture k, coded in its colour
  for (std::int64_t n = 0; hw::refreshStart_ns(n + 1) <= end_ns; ++n) {
    const bool fade = n >= 300 && n < 400;  // a stretch where every refresh differs
    const std::int64_t k = fade ? 150 + (n - 300) : n < 300 ? n / 2 : 250 + (n - 400) / 2;
    if (static_cast<std::int64_t>(firstShown.size()) == k)
      firstShown.push_back(hw::refreshStart_ns(n));
    gif.add(flatPicture(32, 20, 1,
                        {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8), 99}),
            hw::refreshStart_ns(n));
  }
  ASSERT_TRUE(gif.finish(end_ns));
  const GifRecord rec = decodeFile(f);
  std::fclose(f);
  ASSERT_FALSE(rec.delays.empty());
  std::int64_t start_cs = 0;
  std::vector<bool> shown(firstShown.size());
  for (std::size_t i = 0; i < rec.delays.size(); ++i) {
    EXPECT_GE(rec.delays[i], GifAnimation::kMinDelay_cs) << "frame " << i;
    const std::int64_t k = rec.canvases[i][0] | rec.canvases[i][1] << 8;
    ASSERT_LT(k, static_cast<std::int64_t>(firstShown.size()));
    shown[k] = true;
    EXPECT_LE(std::abs(start_cs * 10'000'000 - firstShown[k]), 5'000'000)
        << "frame " << i << " picture " << k;
    start_cs += rec.delays[i];
  }
  EXPECT_EQ(start_cs, 1000);
  // Every picture at the main loop's pace has its own frame; the fade keeps at least a third of
  // its steps.
  int fadeSteps = 0;
  for (std::size_t k = 0; k < shown.size(); ++k) {
    if (k < 150 || k >= 250)
      EXPECT_TRUE(shown[k]) << "picture " << k;
    else
      fadeSteps += shown[k];
  }
  EXPECT_GE(fadeSteps, 34);
}

TEST(Media, GifMergesLookalikeRefreshesAndDrawsOnlyWhatChanged) {
  std::FILE* f = std::tmpfile();
  GifAnimation gif(f, 640, 480);
  IndexedImage a = flatPicture(320, 200, 3, {10, 20, 30});
  IndexedImage b = a;
  b.pixels[320 * 7 + 5] = 4;  // one dot changes
  b.palette[3 * 4] = 200;
  IndexedImage c = b;
  c.palette[3 * 200] = 1;  // a colour that no dot uses changes: looks the same as b
  hw::Nanos t = 0;
  for (const IndexedImage* p : {&a, &a, &a, &b, &b, &c, &a}) {
    gif.add(*p, t);
    t += seconds(0.1);
  }
  ASSERT_TRUE(gif.finish(t));
  const GifRecord rec = decodeFile(f);
  std::fclose(f);
  ASSERT_EQ(rec.delays, (std::vector<int>{30, 30, 10}));
  EXPECT_EQ(rec.rects[0], (PixelRect{0, 0, 640, 480}));
  EXPECT_EQ(rec.rects[1], (PixelRect{10, 17, 2, 3}));
  EXPECT_EQ(rec.rects[2], (PixelRect{10, 17, 2, 3}));
  const auto at = [&](int frame, int x, int y) {
    const auto* p = &rec.canvases[frame][3 * (static_cast<std::size_t>(y) * 640 + x)];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(1, 11, 19), (std::array<int, 3>{200, 0, 0}));
  EXPECT_EQ(at(1, 12, 19), (std::array<int, 3>{10, 20, 30}));
  EXPECT_EQ(at(2, 11, 19), (std::array<int, 3>{10, 20, 30}));
}

// Unchanged pixels inside a frame's rectangle are left transparent; the pictures a viewer shows
// must still be exactly the refreshes, also when the changed pixels use every index (no free one
// to make transparent) and when only colours change.
TEST(Media, GifFramesShowExactlyTheirPicturesWithTransparency) {
  struct Case {
    const char* what;
    int changedColours;  // indexes the changed pixels take
    bool paletteOnly;    // colours change, indexes stay
  };
  const Case cases[] = {{"sparse changes, few indexes", 4, false},
                        {"changes of every index", 256, false},
                        {"the palette turns", 0, true}};
  for (const Case& c : cases) {
    std::mt19937 random(3);
    // (63 x 41: a pixel count that is not a multiple of eight)
    std::vector<IndexedImage> pictures(1, flatPicture(63, 41, 0, {0, 0, 0}));
    for (auto& px : pictures[0].pixels) px = static_cast<std::uint8_t>(random() % 8);
    for (auto& v : pictures[0].palette) v = static_cast<std::uint8_t>(random());
    for (int k = 1; k < 6; ++k) {
      IndexedImage next = pictures.back();
      if (c.paletteOnly) {
        std::rotate(next.palette.begin(), next.palette.begin() + 3, next.palette.end());
      } else {
        for (int i = 0; i < (c.changedColours == 256 ? 3000 : 300); ++i)
          next.pixels[random() % next.pixels.size()] =
              static_cast<std::uint8_t>(random() % c.changedColours);
      }
      pictures.push_back(next);
    }
    std::FILE* f = std::tmpfile();
    GifAnimation gif(f, 128, 96);
    for (std::size_t k = 0; k < pictures.size(); ++k)
      gif.add(pictures[k], static_cast<hw::Nanos>(k) * seconds(0.1));
    ASSERT_TRUE(gif.finish(seconds(0.6)));
    const GifRecord rec = decodeFile(f);
    std::fclose(f);
    ASSERT_EQ(rec.canvases.size(), pictures.size()) << c.what;
    for (std::size_t k = 0; k < pictures.size(); ++k) {
      int wrong = 0;
      for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128; ++x) {
          const std::uint8_t index =
              pictures[k].pixels[static_cast<std::size_t>(y * 41 / 96 * 63 + x * 63 / 128)];
          wrong += std::memcmp(&rec.canvases[k][3 * (static_cast<std::size_t>(y) * 128 + x)],
                               &pictures[k].palette[3u * index], 3) != 0;
        }
      EXPECT_EQ(wrong, 0) << c.what << ", picture " << k;
    }
  }
}

TEST(Media, GifSizesChangeWithTheModeAndFillTheSameFrame) {
  std::FILE* f = std::tmpfile();
  GifAnimation gif(f, 64, 48);
  gif.add(flatPicture(720, 400, 1, {1, 2, 3}), 0);
  gif.add(flatPicture(320, 200, 1, {1, 2, 3}), seconds(1));  // looks the same, other mode
  gif.add(flatPicture(320, 200, 2, {4, 5, 6}), seconds(2));
  ASSERT_TRUE(gif.finish(seconds(3)));
  const GifRecord rec = decodeFile(f);
  std::fclose(f);
  ASSERT_EQ(rec.delays, (std::vector<int>{100, 100, 100}));
  for (const auto& r : rec.rects) EXPECT_EQ(r, (PixelRect{0, 0, 64, 48}));
}

TEST(Media, GifDelayLongerThanOneFrameCarriesGoesOnInExtraFrames) {
  std::FILE* f = std::tmpfile();
  GifAnimation gif(f, 16, 12);
  gif.add(flatPicture(320, 200, 5, {50, 60, 70}), 0);
  ASSERT_TRUE(gif.finish(seconds(1310.71)));  // 131,071 cs: two full frames and one more
  const GifRecord rec = decodeFile(f);
  std::fclose(f);
  ASSERT_EQ(rec.delays.size(), 3u);
  EXPECT_EQ(rec.delays[0] + rec.delays[1] + rec.delays[2], 131071);
  for (int d : rec.delays) {
    EXPECT_LE(d, gif::kMaxDelay_cs);
    EXPECT_GE(d, GifAnimation::kMinDelay_cs);
  }
  EXPECT_EQ(rec.canvases[2], rec.canvases[0]);
}

TEST(Media, WavHeaderAndSamples) {
  std::FILE* f = std::tmpfile();
  WavWriter wav(f, 48000);
  const float samples[] = {-1.5f, -1.0f, 0.5f, 1.0f, 2.0f, NAN, 0.0f, 1e-6f};
  wav.append(std::span(samples).first(3));
  wav.append(std::span(samples).subspan(3));
  ASSERT_TRUE(wav.finish());
  std::fseek(f, 0, SEEK_END);
  std::vector<std::uint8_t> b(static_cast<std::size_t>(std::ftell(f)));
  std::rewind(f);
  ASSERT_EQ(std::fread(b.data(), 1, b.size(), f), b.size());
  std::fclose(f);
  ASSERT_EQ(b.size(), 44u + 2 * 8);
  auto u32 = [&](int at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t{b[at + 3]} << 24;
  };
  auto u16 = [&](int at) { return b[at] | b[at + 1] << 8; };
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(u32(4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u32(16), 16u);
  EXPECT_EQ(u16(20), 1);  // PCM
  EXPECT_EQ(u16(22), 1);  // mono
  EXPECT_EQ(u32(24), 48000u);
  EXPECT_EQ(u32(28), 96000u);
  EXPECT_EQ(u16(32), 2);
  EXPECT_EQ(u16(34), 16);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(u32(40), 16u);
  std::vector<int> values;
  for (int i = 0; i < 8; ++i) values.push_back(static_cast<std::int16_t>(u16(44 + 2 * i)));
  EXPECT_EQ(values, (std::vector<int>{-32767, -32767, 16384, 32767, 32767, 0, 0, 0}));
}

}  // namespace
}  // namespace intro::media
