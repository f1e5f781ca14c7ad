// One run of a show on a fresh virtual PC: what every front end does to play a payload.
#pragma once

#include <optional>

#include "context/show_context.h"
#include "hw/start_screen.h"
#include "hw/virtual_pc.h"
#include "payload/payload_image.h"

namespace intro::driver {

struct RunResult {
  bool completed = false;  // the show ran to its exit
  std::optional<hw::RunStopped::Reason> stoppedBy;
  int exitCode = 0;
  hw::Nanos end_ns = 0;
};

class ShowRun {
 public:
  // The payload is copied: the run changes its copy in place and the caller's stays as it was.
  // The observer, if any, hears of the show's events (the script's end) as they happen.
  ShowRun(const payload::PayloadImage& payload, hw::Host& host,
          const hw::TextScreenBytes& startScreen, context::ShowObserver* observer = nullptr);
  ShowRun(const ShowRun&) = delete;
  ShowRun& operator=(const ShowRun&) = delete;

  // Stops the run (RunStopped::Reason::TimeLimit) when the clock would pass limit_ns.
  void setTimeLimit(hw::Nanos limit_ns) { pc.setTimeLimit(limit_ns); }
  RunResult run();

  payload::PayloadImage image;
  hw::VirtualPC pc;
  context::ShowContext ctx;
};

}  // namespace intro::driver
