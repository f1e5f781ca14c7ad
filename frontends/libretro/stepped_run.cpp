#include "libretro/stepped_run.h"

#include <exception>

#include "driver/show_run.h"

namespace intro::libretro {

SteppedRun::SteppedRun(const contract::LoadedShow& show, sound::SpeakerFilter filter)
    : show_(show), host_(filter, [this] { handOver(); }), thread_([this] { showThread(); }) {}

SteppedRun::~SteppedRun() {
  if (!ended_) {
    host_.requestStop();  // the show stops at the next pulse, at the latest
    goOn_.release();
  }
  thread_.join();
}

void SteppedRun::runTo(std::int64_t n) {
  if (ended_ || n <= refreshes()) return;
  host_.standAt(n);
  goOn_.release();
  standing_.acquire();
}

void SteppedRun::handOver() {
  standing_.release();
  goOn_.acquire();
}

void SteppedRun::showThread() {
  goOn_.acquire();  // the first runTo, or the end before it
  if (!host_.stopRequested()) {
    try {
      host_.begin();
      driver::ShowRun run(show_.image, host_, show_.startScreen);
      run.run();
    } catch (const std::exception& e) {
      failure_ = e.what();
    }
    host_.ended();
  }
  ended_ = true;
  standing_.release();
}

}  // namespace intro::libretro
