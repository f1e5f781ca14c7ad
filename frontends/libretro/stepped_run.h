// One run of a show for the core: the show's driver loop runs on a thread of its own and stands
// at a retrace pulse until the core tells it to go on, so that the core can hand the front end one
// refresh for each retro_run. Only one of the two threads works at a time (each waits for the
// other to hand over), so the show's state needs no locks.
#pragma once

#include <cstdint>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "contract/loaded_show.h"
#include "libretro/run_host.h"
#include "sound/speaker_synth.h"

namespace intro::libretro {

class SteppedRun {
 public:
  SteppedRun(const contract::LoadedShow& show, sound::SpeakerFilter filter);
  ~SteppedRun();  // stops the show where it stands
  SteppedRun(const SteppedRun&) = delete;
  SteppedRun& operator=(const SteppedRun&) = delete;

  // A key for the refresh that opens next (at refreshes()), or for a later one.
  void give(const GivenKey& key) { host_.give(key); }
  // The show runs on through refresh n - 1 and stands at the pulse that opens refresh n, or
  // until it ends. Nothing happens once it has ended.
  void runTo(std::int64_t n);
  void runOneRefresh() { runTo(refreshes() + 1); }

  std::int64_t refreshes() const { return host_.refreshes(); }
  bool ended() const { return ended_; }
  // Why the show stopped without its exit (a fault of the machine, such as no memory); empty when
  // it did not.
  const std::string& failure() const { return failure_; }
  // The keys given so far, in order.
  const std::vector<GivenKey>& keys() const { return host_.log(); }
  const DisplayedRefresh& lastRefresh() const { return host_.lastRefresh(); }
  const std::vector<float>& sound() const { return host_.sound(); }
  void setSpeakerFilter(sound::SpeakerFilter filter) { host_.setSpeakerFilter(filter); }

 private:
  void showThread();
  void handOver();  // from the show's thread: wake the core, wait until it says go on

  const contract::LoadedShow& show_;
  RunHost host_;
  std::binary_semaphore goOn_{0};
  std::binary_semaphore standing_{0};
  bool ended_ = false;
  std::string failure_;
  std::thread thread_;  // last: it starts when everything above is ready
};

}  // namespace intro::libretro
