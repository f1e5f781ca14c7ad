// The show's hot paths on the virtual PC, with a host that wants nothing (as a headless run with
// no outputs): one animation frame, a palette rotation of 256 colours, a fade step, a wipe, and
// whole headless runs of ten virtual minutes of the built-in show and of a heavy show.
//
// The heavy show is the worst case a payload can ask of a frame: a full band of double-height
// solid glyphs (every band pixel drawn), eight masked colours that the picture holds, all sixteen
// cycling slots rotating on every frame, the band bouncing and the tune playing. Set
// INTRO_BENCH_HEAVY_SHOW to a file name to have it written there, for `intro --headless --bench`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "builtin_show/builtin_show.h"
#include "contract/scheduled_keys.h"
#include "driver/intro_driver.h"
#include "driver/show_run.h"
#include "effects/effect_tables.h"
#include "effects/picture_transitions.h"
#include "frame/animation_frame.h"
#include "hw/start_screen.h"
#include "palette/cycler.h"
#include "payload/payload_builder.h"
#include "scroller/band_compose.h"
#include "scroller/glyphs.h"
#include "tune/tune_player.h"

namespace {

using namespace intro;

constexpr hw::Nanos kTenMinutes_ns = 600 * hw::kNanosPerSecond;

payload::PayloadImage makeHeavyShow() {
  payload::PayloadImage image = payload::makeTestPatternPayload();
  payload::setEffects(image, 0, 0, 0);
  std::string script = "[Tf 2][Td 1][Ti 4,16][Tm 16,48,80,112,144,176,208,240]";
  while (script.size() < 6900) script += "\xDB\xDB\xDB\xDBW";
  payload::setScript(image, script + "[END]");
  for (int s = 0; s < 16; ++s)
    payload::setCycleSlot(image, s, static_cast<std::uint8_t>(16 * s),
                          static_cast<std::uint8_t>(16 * s + 15), 0, s % 2 == 0 ? 0 : 1);
  image.setU8(payload::field::bounceMode, 0);
  image.setU16(payload::field::bandTop, 10);
  image.setU16(payload::field::bandBottom, 150);
  std::vector<payload::NoteBytes> notes;
  for (int i = 0; i < 96; ++i)
    notes.push_back({static_cast<std::uint8_t>(3 + i % 4),
                     static_cast<std::uint8_t>((((5 * i) % 12 + 1) << 4) | (i % 3)), 24});
  payload::setTune(image, notes);
  image.setU8(payload::field::musicOn, 1);
  return image;
}

// Writes the heavy show when INTRO_BENCH_HEAVY_SHOW names a file, before any benchmark runs.
const bool kHeavyShowWritten = [] {
  const char* path = std::getenv("INTRO_BENCH_HEAVY_SHOW");
  if (path == nullptr || *path == '\0') return false;
  const payload::PayloadImage image = makeHeavyShow();
  std::FILE* f = std::fopen(path, "wb");
  const bool ok = f != nullptr &&
                  std::fwrite(image.bytes.data(), 1, image.bytes.size(), f) == image.bytes.size();
  if (f != nullptr && std::fclose(f) != 0) return false;
  std::fprintf(stderr, ok ? "heavy show written to %s\n" : "%s: cannot be written\n", path);
  return ok;
}();

// A show set up as the main loop finds it: picture on screen and in the DAC, the tune's timer
// handler installed, the font ready.
struct ShowOnScreen {
  hw::NullHost host;
  payload::PayloadImage image;
  hw::VirtualPC pc{host};
  context::ShowContext ctx{image, pc};

  explicit ShowOnScreen(const payload::PayloadImage& payload) : image(payload) {
    pc.setVideoMode(0x13);
    tune::loadTuneLength(ctx);
    pc.setTickVector(
        {[](void* c) { tune::timerTick(*static_cast<context::ShowContext*>(c)); }, &ctx});
    driver::setPicturePalette(ctx);
    pc.copyToFrame(0, image.picturePixels());
    scroller::initFont(ctx);
  }
};

void BM_AnimationFrame(benchmark::State& state) {
  const bool heavy = state.range(0) != 0;
  payload::PayloadImage payload = heavy ? makeHeavyShow() : payload::makeTestPatternPayload();
  if (!heavy) {
    // A full band of text with masks on and one rotating slot.
    payload::setScript(payload,
                       "[Tf 2][Td 1][Ti 1,16][Tm 16,48,80,112,144,176,208,240]"
                       "\xDB\xDB\xDB\xDBW\xDB\xDB\xDB\xDBW\xDB\xDB\xDB\xDBW[END]");
  }
  ShowOnScreen show(payload);
  for (int i = 0; i < 200; ++i) frame::runFrame(show.ctx);  // the band full before timing starts
  for (auto _ : state) frame::runFrame(show.ctx);
  const auto band = show.image.span(payload::field::ScrollBand);
  state.counters["band_drawn"] =
      static_cast<double>(band.size() -
                          static_cast<std::size_t>(std::count(band.begin(), band.end(), 0))) /
      static_cast<double>(band.size());
  state.SetLabel(heavy ? "16 slots, bouncing, tune" : "1 slot");
}
BENCHMARK(BM_AnimationFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The band's composition alone, each way (0: eight pixels at a time, as other processors take
// it; 1: sixteen), over a band that is text of the built-in show's font; masked colours as the
// built-in show has them (one run of eight, the second argument 0), eight scattered ones (1) or
// none (2).
void BM_ComposeBandRows(benchmark::State& state) {
#if defined(__SSE2__)
  const auto compose =
      state.range(0) != 0 ? scroller::composeRowsSixteenAtATime : scroller::composeRowsEightAtATime;
#else
  const auto compose = scroller::composeRowsEightAtATime;
#endif
  payload::PayloadImage payload = builtin_show::builtinShow();
  payload::setScript(payload, "[Tf 2][Td 1]INTRO Builtin show, composing the band[END]");
  ShowOnScreen show(payload);
  for (int i = 0; i < 200; ++i) frame::runFrame(show.ctx);  // the band full of text
  std::vector<std::uint8_t> picture(show.image.picturePixels().begin(),
                                    show.image.picturePixels().begin() + payload::kWorkBufferSize);
  scroller::MaskedColours masked;
  if (state.range(1) == 0) masked = {{184, 185, 186, 187, 188, 189, 190, 191}, 8};
  if (state.range(1) == 1) masked = {{16, 48, 80, 112, 144, 176, 208, 240}, 8};
  const scroller::BandRows rows{show.image.span(payload::field::ScrollBand).data(),
                                payload::kBandWidth,
                                picture.data(),
                                payload::kScreenWidth,
                                payload::kBandRows,
                                0,
                                payload::kScreenWidth};
  for (auto _ : state) {
    compose(rows, masked);
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
  }
}
#if defined(__SSE2__)
BENCHMARK(BM_ComposeBandRows)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);
#else
BENCHMARK(BM_ComposeBandRows)->ArgsProduct({{0}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);
#endif

void BM_RotateAllColours(benchmark::State& state) {
  payload::PayloadImage payload = payload::makeTestPatternPayload();
  payload::setCycleSlot(payload, 0, 0, 255, 0, 0);
  ShowOnScreen show(payload);
  for (auto _ : state) palette::rotateUp(show.ctx, 0);
}
BENCHMARK(BM_RotateAllColours)->Unit(benchmark::kMicrosecond);

void BM_FadeStep(benchmark::State& state) {
  ShowOnScreen show(payload::makeTestPatternPayload());
  const bool in = state.range(0) != 0;
  for (auto _ : state) {
    if (in)
      effects::fadeInStep(show.ctx);
    else
      effects::fadeOutStep(show.ctx);
  }
  state.SetLabel(in ? "in" : "out");
}
BENCHMARK(BM_FadeStep)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// A whole wipe (200 row steps or 320 column steps, each with a cycler frame and retrace waits).
void BM_Wipe(benchmark::State& state) {
  ShowOnScreen show(payload::makeTestPatternPayload());
  const auto index = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) effects::kPictureTransitions[index].operation(show.ctx);
  state.SetLabel(index == 2 ? "top down" : "left to right");
}
BENCHMARK(BM_Wipe)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// Ten virtual minutes of a show in a headless run with no outputs; "x_realtime" is virtual time
// per real time on one core.
class KeysOnlyHost : public hw::NullHost {
 public:
  explicit KeysOnlyHost(hw::Nanos key_ns) : keys_({key_ns}) {}
  std::optional<hw::KeyArrival> takeKey(hw::Nanos t_ns) override { return keys_.take(t_ns); }
  std::optional<hw::Nanos> nextKeyAt() const override { return keys_.nextAt(); }
  bool moreKeysPossible() const override { return keys_.more(); }

 private:
  contract::ScheduledKeys keys_;
};

void BM_HeadlessTenMinutes(benchmark::State& state) {
  const bool heavy = state.range(0) != 0;
  const payload::PayloadImage payload = heavy ? makeHeavyShow() : builtin_show::builtinShow();
  const auto screen = hw::makeDosPromptScreen("intro");
  double virtual_s = 0;
  for (auto _ : state) {
    KeysOnlyHost host(kTenMinutes_ns);
    driver::ShowRun run(payload, host, screen);
    const driver::RunResult result = run.run();
    if (!result.completed) state.SkipWithError("the show did not end");
    virtual_s += static_cast<double>(result.end_ns) / 1e9;
  }
  state.counters["x_realtime"] = benchmark::Counter(virtual_s, benchmark::Counter::kIsRate);
  state.SetLabel(heavy ? "heavy show" : "built-in show");
}
BENCHMARK(BM_HeadlessTenMinutes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
