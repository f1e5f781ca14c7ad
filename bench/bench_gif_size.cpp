// The size of the GIF that `intro render -o show.gif --key-at 40 --duration 30` writes (30 s of
// the built-in show at 640 x 480) beside what `gifsicle -O3` (the best of the GIF optimisers)
// makes of the same file, where gifsicle is installed (Debian's gifsicle). Both counters are
// bytes; the time is the renderer's and gifsicle's together.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "builtin_show/builtin_show.h"
#include "contract/scheduled_keys.h"
#include "driver/show_run.h"
#include "hw/start_screen.h"
#include "media/gif_animation.h"
#include "media/refresh_image.h"

extern char** environ;

namespace {

using namespace intro;

constexpr hw::Nanos kLength_ns = 30 * hw::kNanosPerSecond;

// The refreshes of the run into an animation, as the renderer adds them.
class GifHost : public hw::Host {
 public:
  explicit GifHost(media::GifAnimation& gif) : gif_(gif), keys_({40 * hw::kNanosPerSecond}) {}
  void refreshEnded(const hw::RefreshView& v) override {
    media::refreshToIndexed(v, picture_);
    gif_.add(picture_, v.start_ns);
  }
  std::optional<hw::KeyArrival> takeKey(hw::Nanos t_ns) override { return keys_.take(t_ns); }
  std::optional<hw::Nanos> nextKeyAt() const override { return keys_.nextAt(); }
  bool moreKeysPossible() const override { return keys_.more(); }

 private:
  media::GifAnimation& gif_;
  contract::ScheduledKeys keys_;
  media::IndexedImage picture_;
};

// Runs `gifsicle -O3 in -o out` (no shell); false where gifsicle is missing or fails.
bool gifsicle(const std::string& in, const std::string& out) {
  const char* argv[] = {"gifsicle", "-O3", "--no-warnings", in.c_str(), "-o", out.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "gifsicle", nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
      0)
    return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_GifSizeBesideGifsicle(benchmark::State& state) {
  char folderName[] = "/tmp/intro-gif-size-XXXXXX";
  if (!mkdtemp(folderName)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path folder(folderName);
  const std::string ours = folder / "show.gif", optimised = folder / "gifsicle-O3.gif";
  double bytes = 0, gifsicleBytes = 0;
  for (auto _ : state) {
    std::FILE* f = std::fopen(ours.c_str(), "wb");
    if (!f) {
      state.SkipWithError("cannot write the GIF");
      break;
    }
    {
      media::GifAnimation gif(f, 640, 480);
      GifHost host(gif);
      driver::ShowRun run(builtin_show::builtinShow(), host,
                          hw::makeDosPromptScreen("INTRO"));  // as the command
      run.setTimeLimit(kLength_ns);
      run.run();
      if (!gif.finish(kLength_ns)) state.SkipWithError("writing failed");
    }
    std::fclose(f);
    bytes = static_cast<double>(std::filesystem::file_size(ours));
    gifsicleBytes =
        gifsicle(ours, optimised) ? static_cast<double>(std::filesystem::file_size(optimised)) : 0;
  }
  state.counters["bytes"] = bytes;
  if (gifsicleBytes > 0) {
    state.counters["gifsicle_O3_bytes"] = gifsicleBytes;
    state.counters["vs_gifsicle"] = bytes / gifsicleBytes;
  } else {
    state.SetLabel("gifsicle is not installed");
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GifSizeBesideGifsicle)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
