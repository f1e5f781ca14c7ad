// The export paths: a traced run's checksums over ten virtual minutes of the built-in show.
#include <benchmark/benchmark.h>

#include "driver/show_run.h"
#include "hw/scheduled_keys.h"
#include "hw/start_screen.h"
#include "media/refresh_checksums.h"
#include "builtin_show/builtin_show.h"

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
  bool moreKeysPossible() const override { return keys_.more(); }

 private:
  hw::ScheduledKeys keys_;
  media::RefreshChecksums sums_;
};

void BM_TracedTenMinutes(benchmark::State& state) {
  const auto screen = hw::makeDosPromptScreen("intro");
  double virtual_s = 0;
  for (auto _ : state) {
    ChecksumHost host;
    ShowRun run(builtinShow(), host, screen);
    const RunResult result = run.run();
    if (!result.completed) state.SkipWithError("the show did not end");
    virtual_s += static_cast<double>(result.end_ns) / 1e9;
  }
  state.counters["x_realtime"] = benchmark::Counter(virtual_s, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TracedTenMinutes)->Unit(benchmark::kMillisecond);

}  // namespace
