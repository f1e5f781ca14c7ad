// The export paths: a traced run's checksums over ten virtual minutes of the built-in show; one
// frame of the built-in show's picture at 640 x 480 as a PNG of a series (new, or with only the
// band's rows changed), as a GIF frame, and as a video frame; ten seconds of the show's refreshes
// as an animated GIF and as a PNG series written to files; the run a later stretch of a video makes
// before its frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "builtin_show/builtin_show.h"
#include "contract/scheduled_keys.h"
#include "driver/show_run.h"
#include "files/output_folder.h"
#include "hw/start_screen.h"
#include "media/frame_scaler.h"
#include "media/gif_animation.h"
#include "media/gif_encoder.h"
#include "media/in_order_jobs.h"
#include "media/png_series.h"
#include "media/png_writer.h"
#include "media/refresh_checksums.h"
#include "media/video_frame.h"

namespace {

using namespace intro;

constexpr hw::Nanos kTenMinutes_ns = 600 * hw::kNanosPerSecond;

// A headless trace without its file: the checksums of every refresh.
class ChecksumHost : public hw::Host {
 public:
  ChecksumHost() : keys_({kTenMinutes_ns}) {}
  void refreshEnded(const hw::RefreshView& v) override {
    const media::RefreshSums s = sums_.of(v);
    benchmark::DoNotOptimize(s);
  }
  std::optional<hw::KeyArrival> takeKey(hw::Nanos t_ns) override { return keys_.take(t_ns); }
  std::optional<hw::Nanos> nextKeyAt() const override { return keys_.nextAt(); }
  bool moreKeysPossible() const override { return keys_.more(); }

 private:
  contract::ScheduledKeys keys_;
  media::RefreshChecksums sums_;
};

void BM_TracedTenMinutes(benchmark::State& state) {
  const auto screen = hw::makeDosPromptScreen("intro");
  double virtual_s = 0;
  for (auto _ : state) {
    ChecksumHost host;
    driver::ShowRun run(builtin_show::builtinShow(), host, screen);
    const driver::RunResult result = run.run();
    if (!result.completed) state.SkipWithError("the show did not end");
    virtual_s += static_cast<double>(result.end_ns) / 1e9;
  }
  state.counters["x_realtime"] = benchmark::Counter(virtual_s, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TracedTenMinutes)->Unit(benchmark::kMillisecond);

// The built-in show's picture and palette, as a refresh of it gives them.
media::IndexedImage builtinPicture() {
  media::IndexedImage p;
  p.width = 320;
  p.height = 200;
  const auto pixels = builtin_show::builtinShow().picturePixels();
  p.pixels.assign(pixels.begin(), pixels.end());
  const auto palette = builtin_show::builtinShow().picturePalette();
  for (std::size_t i = 0; i < p.palette.size(); ++i) p.palette[i] = media::dacTo8Bit(palette[i]);
  return p;
}

std::vector<std::uint8_t> scaledTo640x480(const media::IndexedImage& p) {
  const media::NearestScaler scaler(p.width, p.height, 640, 480);
  std::vector<std::uint8_t> scaled(640 * 480);
  scaler.scale(p.pixels.data(), {0, 0, 640, 480}, scaled.data());
  return scaled;
}

// A series PNG of a whole new picture (no row in common with the one before).
void BM_PngSeriesFrame(benchmark::State& state) {
  const media::IndexedImage p = builtinPicture();
  std::size_t bytes = 0;
  for (auto _ : state) {
    media::PngSeries series(media::kPngQuickest);
    bytes = series.next(p, 640, 480)().size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngSeriesFrame)->Unit(benchmark::kMicrosecond);

// A series PNG whose picture differs from the one before in the text band's rows only (34 of 200,
// the band's height), as most refreshes of the built-in show do.
void BM_PngSeriesBandFrame(benchmark::State& state) {
  media::IndexedImage pictures[2] = {builtinPicture(), builtinPicture()};
  for (std::size_t i = 320 * 160; i < 320 * 194; ++i)
    pictures[1].pixels[i] = static_cast<std::uint8_t>(pictures[1].pixels[i] ^ 0x55);
  media::PngSeries series(media::kPngQuickest);
  series.next(pictures[0], 640, 480)();
  std::size_t bytes = 0, k = 0;
  for (auto _ : state) bytes = series.next(pictures[++k % 2], 640, 480)().size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngSeriesBandFrame)->Unit(benchmark::kMicrosecond);

void BM_GifFrame(benchmark::State& state) {
  const media::IndexedImage p = builtinPicture();
  const std::vector<std::uint8_t> scaled = scaledTo640x480(p);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::vector<std::uint8_t> gif;
    media::gif::appendFrame(gif, {0, 0, 640, 480}, scaled.data(), p.palette, 0);
    bytes = gif.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GifFrame)->Unit(benchmark::kMicrosecond);

// The refreshes of the first ten seconds of the built-in show, as pictures.
struct RecordedRefreshes : hw::Host {
  static constexpr hw::Nanos kLength_ns = 10 * hw::kNanosPerSecond;
  std::vector<media::IndexedImage> pictures;
  std::vector<hw::Nanos> starts_ns;
  hw::Nanos end_ns = 0;
  void refreshEnded(const hw::RefreshView& v) override {
    if (v.start_ns >= kLength_ns) {
      end_ns = v.start_ns;
      return;
    }
    pictures.emplace_back();
    media::refreshToIndexed(v, pictures.back());
    starts_ns.push_back(v.start_ns);
  }
  bool stopRequested() const override { return end_ns > 0; }
};

const RecordedRefreshes& tenSeconds() {
  static const RecordedRefreshes recorded = [] {
    RecordedRefreshes r;
    driver::ShowRun(builtin_show::builtinShow(), r, hw::makeDosPromptScreen("intro")).run();
    return r;
  }();
  return recorded;
}

// Ten seconds of the show as an animated GIF at 640 x 480 (to /dev/null), with the frames coded
// on worker threads as `intro render -o show.gif` does: mostly changed rectangles whose unchanged
// pixels are transparent.
void BM_GifAnimation(benchmark::State& state) {
  const RecordedRefreshes& r = tenSeconds();
  std::FILE* sink = std::fopen("/dev/null", "wb");
  double virtual_s = 0;
  for (auto _ : state) {
    media::GifAnimation gif(sink, 640, 480);
    for (std::size_t i = 0; i < r.pictures.size(); ++i) gif.add(r.pictures[i], r.starts_ns[i]);
    if (!gif.finish(r.end_ns)) state.SkipWithError("writing failed");
    virtual_s += static_cast<double>(r.end_ns) / 1e9;
  }
  std::fclose(sink);
  state.counters["x_realtime"] = benchmark::Counter(virtual_s, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GifAnimation)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ten seconds of the show as a series of PNG files at 640 x 480, written as `intro render -o
// s.png --refresh 0-700` writes them: coded and written on worker threads into a staging folder,
// flushed and moved into a new temporary folder (removed between runs, outside the time).
void BM_PngSeries(benchmark::State& state) {
  const RecordedRefreshes& r = tenSeconds();
  double virtual_s = 0;
  for (auto _ : state) {
    state.PauseTiming();
    char name[] = "/tmp/intro-png-series-XXXXXX";
    if (!mkdtemp(name)) {
      state.SkipWithError("no temporary folder");
      break;
    }
    state.ResumeTiming();
    files::OutputFolder folder;
    std::string error = folder.open(name, false, false);
    media::PngSeries series(media::kPngQuickest);
    media::InOrderJobs<std::string> workers(std::max(4u, std::thread::hardware_concurrency()));
    const auto take = [&](std::string e) {
      if (error.empty()) error = std::move(e);
    };
    for (std::size_t i = 0; i < r.pictures.size() && error.empty(); ++i)
      workers.run(
          [code = series.next(r.pictures[i], 640, 480), &folder, i] {
            const media::PngSeries::Png png = code();
            return folder.add("s-" + std::to_string(i) + ".png", png.pieces());
          },
          take);
    workers.finish(take);
    if (error.empty()) error = folder.commit();
    if (!error.empty()) state.SkipWithError(error.c_str());
    virtual_s += static_cast<double>(r.end_ns) / 1e9;
    state.PauseTiming();
    std::filesystem::remove_all(name);
    state.ResumeTiming();
  }
  state.counters["x_realtime"] = benchmark::Counter(virtual_s, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PngSeries)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VideoFrame(benchmark::State& state) {
  const media::IndexedImage p = builtinPicture();
  const media::NearestScaler scaler(320, 200, 640, 480);
  std::vector<std::uint8_t> yuv;
  for (auto _ : state) {
    media::indexedToYuv420(p, scaler, yuv);
    benchmark::DoNotOptimize(yuv.data());
  }
}
BENCHMARK(BM_VideoFrame)->Unit(benchmark::kMicrosecond);

// What a video's later stretch does before its first frame: the show's refreshes of 30 s, looked
// at for their times only (`intro render -o OUT.mp4` runs the show once for each stretch).
class RefreshTimesHost : public hw::Host {
 public:
  void refreshEnded(const hw::RefreshView& v) override { benchmark::DoNotOptimize(v.start_ns); }
  bool stopRequested() const override { return false; }
};

void BM_VideoStretchLead(benchmark::State& state) {
  const auto screen = hw::makeDosPromptScreen("intro");
  constexpr hw::Nanos kLength_ns = 30 * hw::kNanosPerSecond;
  double virtual_s = 0;
  for (auto _ : state) {
    RefreshTimesHost host;
    driver::ShowRun run(builtin_show::builtinShow(), host, screen);
    run.setTimeLimit(kLength_ns);
    const driver::RunResult result = run.run();
    benchmark::DoNotOptimize(result.end_ns);
    virtual_s += static_cast<double>(kLength_ns) / 1e9;
  }
  state.counters["x_realtime"] = benchmark::Counter(virtual_s, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VideoStretchLead)->Unit(benchmark::kMillisecond);

}  // namespace
