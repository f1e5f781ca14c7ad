// A headless run: the show on the virtual PC with no window, as fast as the machine allows, with
// keystrokes at given virtual times and, given a file, a trace of everything it produced.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "contract/loaded_show.h"
#include "contract/outcome.h"
#include "contract/scheduled_holds.h"
#include "hw/timing.h"

namespace intro::headless {

struct HeadlessOptions {
  std::vector<hw::Nanos> keyTimes;
  std::vector<hw::Nanos> pauseTimes;    // presses of the Pause key
  contract::ScheduledHolds holds;       // holds of the whole player (Alt+Pause)
  std::string tracePath;                // empty: no trace
  bool force = false;                   // the trace may replace a file that exists
  std::int64_t maxRefreshes = 0;        // the run stops after this many refreshes; 0: no limit
  std::FILE* standardOutput = nullptr;  // where the show's standard output goes; null: nowhere
};

struct HeadlessResult {
  contract::Outcome outcome;
  bool ran = false;      // false: refused before the run
  hw::Nanos end_ns = 0;  // the virtual time the run reached
  double real_s = 0;     // the real time it took
};

HeadlessResult runHeadless(const contract::LoadedShow& show, const HeadlessOptions& options);

}  // namespace intro::headless
