#include "driver/show_run.h"

#include <algorithm>

#include "driver/intro_driver.h"

namespace intro::driver {

ShowRun::ShowRun(const payload::PayloadImage& payload, hw::Host& host,
                 const hw::TextScreenBytes& startScreen, context::ShowObserver* observer)
    : image(payload), pc(host), ctx{image, pc, observer} {
  auto text = pc.textScreen();
  std::copy(startScreen.begin(), startScreen.end(), text.begin());
}

RunResult ShowRun::run() {
  RunResult result;
  try {
    runIntro(ctx);
    result.completed = true;
    result.exitCode = pc.exitCode();
  } catch (const hw::RunStopped& stop) {
    result.stoppedBy = stop.reason;
  }
  result.end_ns = pc.now();
  return result;
}

}  // namespace intro::driver
