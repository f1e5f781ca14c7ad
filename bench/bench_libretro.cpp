// The libretro core's work per frame (one retro_run: the keys read, the show run through one
// refresh on its thread, the picture drawn as XRGB8888 and the sound handed over), beside the
// live window's drawing of a refresh (BM_LiveWindowDraw): the built-in show's refreshes from 10 to
// 12 virtual seconds, as there. Then what save states cost: run-ahead of 1 and 2 frames per frame
// shown, and restoring a state made a minute or ten minutes into the show (which runs the show
// again from its start). Times are wall-clock: the show's thread and the core's take turns, so
// that is the CPU time of both.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "libretro/core.h"

namespace {

using namespace intro;
using libretro::Core;
namespace retro = libretro::retro;

bool environment(unsigned cmd, void* data) {
  switch (cmd) {
    case retro::kEnvGetCanDupe:
      *static_cast<bool*>(data) = true;
      return true;
    case retro::kEnvSetPixelFormat:
    case retro::kEnvSetInputDescriptors:
    case retro::kEnvSetGeometry:
      return true;
    default:
      return false;
  }
}
void video(const void* data, unsigned, unsigned, std::size_t) { benchmark::DoNotOptimize(data); }
std::size_t audio(const std::int16_t* data, std::size_t frames) {
  benchmark::DoNotOptimize(data);
  return frames;
}
void poll() {}
std::int16_t nothingDown(unsigned, unsigned, unsigned, unsigned) { return 0; }

const libretro::FrontEnd kFrontEnd{environment, video, audio, poll, nothingDown, nullptr};

std::int64_t frameAt(double seconds) {
  return hw::refreshAt(static_cast<hw::Nanos>(seconds * hw::kNanosPerSecond));
}

struct Playing {
  std::unique_ptr<Core> core = Core::load(kFrontEnd, nullptr);  // the built-in show
  std::vector<std::uint8_t> state = std::vector<std::uint8_t>(libretro::kStateBytes);
  std::int64_t frame = 0;
  void runTo(std::int64_t f) {
    for (; frame < f; ++frame) core->runFrame();
  }
};

void BM_LibretroFrame(benchmark::State& state) {
  Playing p;
  p.runTo(frameAt(10));
  p.core->serialize(p.state);
  const std::int64_t from = p.frame, to = frameAt(12);
  for (auto _ : state) {
    p.core->runFrame();
    if (++p.frame == to) {
      state.PauseTiming();
      p.core->unserialize(p.state);
      p.frame = from;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_LibretroFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

// RetroArch's run-ahead: a frame run, a state saved, `ahead` frames more (the last one shown), the
// state loaded back.
void BM_LibretroRunAhead(benchmark::State& state) {
  Playing p;
  p.runTo(frameAt(10));
  std::vector<std::uint8_t> start(libretro::kStateBytes);
  p.core->serialize(start);
  const std::int64_t from = p.frame, to = frameAt(12);
  for (auto _ : state) {
    p.core->runFrame();
    p.core->serialize(p.state);
    for (std::int64_t i = 0; i < state.range(0); ++i) p.core->runFrame();
    p.core->unserialize(p.state);
    if (++p.frame == to) {
      state.PauseTiming();
      p.core->unserialize(start);
      p.frame = from;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_LibretroRunAhead)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A state made `minutes` into the show, loaded into a core that plays from the start.
void BM_LibretroRestore(benchmark::State& state) {
  const std::int64_t at = frameAt(60.0 * static_cast<double>(state.range(0)));
  std::vector<std::uint8_t> saved(libretro::kStateBytes);
  {
    Playing p;
    p.runTo(at);
    p.core->serialize(saved);
  }
  for (auto _ : state) {
    state.PauseTiming();
    Playing fresh;
    fresh.runTo(1);
    state.ResumeTiming();
    if (!fresh.core->unserialize(saved)) state.SkipWithError("the state was refused");
    state.PauseTiming();
    fresh.core.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LibretroRestore)->Arg(1)->Arg(10)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
