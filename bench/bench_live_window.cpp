// The live window's CPU drawing: two seconds of the built-in show's refreshes (band moving,
// colours cycling), each drawn over the one before at the default window's picture size
// (960 x 720) and full screen on a 1920 x 1080 display (1440 x 1080).
#include <benchmark/benchmark.h>

#include <vector>

#include "builtin_show/builtin_show.h"
#include "contract/scheduled_keys.h"
#include "driver/show_run.h"
#include "hw/start_screen.h"
#include "live/sharp_scaler.h"
#include "live/source_picture.h"

namespace {

using namespace intro;

// The graphics refreshes between 10 and 12 virtual seconds, as the window gets them.
class PictureHost : public hw::Host {
 public:
  PictureHost() : keys_({60 * hw::kNanosPerSecond}) {}
  bool wantsRefreshes() const override { return true; }
  void refreshEnded(const hw::RefreshView& v) override {
    if (v.start_ns < 10 * hw::kNanosPerSecond || v.mode != hw::VideoMode::Graphics) return;
    live::SourcePicture p;
    live::toSourcePicture(v, p, scratch_);
    pictures.push_back(std::move(p));
  }
  std::optional<hw::KeyArrival> takeKey(hw::Nanos t_ns) override { return keys_.take(t_ns); }
  std::optional<hw::Nanos> nextKeyAt() const override { return keys_.nextAt(); }
  bool moreKeysPossible() const override { return keys_.more(); }
  void clockReached(hw::Nanos t_ns) override { reached_ns_ = t_ns; }
  bool stopRequested() const override { return reached_ns_ >= 12 * hw::kNanosPerSecond; }

  std::vector<live::SourcePicture> pictures;

 private:
  contract::ScheduledKeys keys_;
  media::IndexedImage scratch_;
  hw::Nanos reached_ns_ = 0;
};

const std::vector<live::SourcePicture>& showPictures() {
  static const std::vector<live::SourcePicture> pictures = [] {
    PictureHost host;
    driver::ShowRun run(builtin_show::builtinShow(), host, hw::makeDosPromptScreen("intro"));
    run.run();
    return std::move(host.pictures);
  }();
  return pictures;
}

void BM_LiveWindowDraw(benchmark::State& state) {
  const live::PictureSize source{320, 200};
  const live::PictureSize output =
      state.range(0) == 0 ? live::PictureSize{960, 720} : live::PictureSize{1440, 1080};
  const auto& pictures = showPictures();
  if (pictures.empty()) {
    state.SkipWithError("no refreshes");
    return;
  }
  live::SharpScaler scaler(source, output, live::planScaling(source, output, false));
  std::vector<std::uint32_t> window(static_cast<std::size_t>(output.width * output.height));
  std::size_t next = 0;
  for (auto _ : state) {
    const live::PictureRect drawn = scaler.draw(pictures[next], window.data(), output.width);
    benchmark::DoNotOptimize(drawn);
    benchmark::ClobberMemory();
    next = (next + 1) % pictures.size();
  }
}
BENCHMARK(BM_LiveWindowDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
