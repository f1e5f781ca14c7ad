// Holds of the whole player at fixed times, for hosts that run without a keyboard (headless runs,
// the offline renderer): what Alt+Pause does in the window. The player stands at a retrace pulse,
// clock, picture and sound, for a whole number of refreshes, and then goes on exactly where it
// stood. The virtual clock does not run while it stands, so the times of a hold are given on the
// output's timeline: the show's virtual time plus the time held before (what a person watching
// the output sees). The monitor goes on refreshing, so on that timeline refreshes stay on the
// display's grid: refresh m of the output starts at refreshStart_ns(m).
#pragma once

#include <cstdint>
#include <vector>

#include "hw/timing.h"

namespace intro::contract {

struct PlayerHold {
  std::int64_t pulse = 0;       // the player stands at the retrace pulse that opens this refresh
  std::int64_t refreshes = 0;   // for this many refreshes
  std::int64_t heldBefore = 0;  // refreshes held by the holds before this one

  // Where the hold begins and ends on the output's timeline.
  std::int64_t outputRefresh() const { return pulse + heldBefore; }
  hw::Nanos outputStart_ns() const { return hw::refreshStart_ns(outputRefresh()); }
  hw::Nanos outputEnd_ns() const { return hw::refreshStart_ns(outputRefresh() + refreshes); }
  hw::Nanos virtual_ns() const { return hw::refreshStart_ns(pulse); }
};

// The first retrace pulse at or after t_ns (pulse 0 opens the run and is never waited for).
std::int64_t pulseAtOrAfter(hw::Nanos t_ns);

class ScheduledHolds {
 public:
  ScheduledHolds() = default;
  // Holds from their start and end on the output's timeline: each starts at the first retrace
  // pulse at or after its start and ends at the first one at or after its end. The spans must
  // be in order, and by those pulses each must last at least one refresh and begin at least one
  // refresh after the one before ends; a span that does not is left out.
  struct Span {
    hw::Nanos start_ns;
    hw::Nanos end_ns;
  };
  explicit ScheduledHolds(const std::vector<Span>& spans);

  bool empty() const { return holds_.empty(); }
  const std::vector<PlayerHold>& holds() const { return holds_; }

  // The hold that begins at the retrace pulse opening virtual refresh `pulse`, if any.
  const PlayerHold* beginningAt(std::int64_t pulse) const;
  // Refreshes held at pulses up to and including `pulse`: virtual refresh n is output refresh
  // n + heldThrough(n).
  std::int64_t heldThrough(std::int64_t pulse) const;
  // The output's time of virtual time t_ns (a hold at t_ns counts as passed).
  hw::Nanos outputTime(hw::Nanos t_ns) const;
  // The virtual time of output time t_ns; within a hold, the time the player stands at.
  hw::Nanos virtualTime(hw::Nanos t_ns) const;
  // The first hold that a run which ended at virtual time end_ns did not reach, if any.
  const PlayerHold* firstNotReached(hw::Nanos end_ns) const;

 private:
  std::vector<PlayerHold> holds_;  // in order of their pulses, each pulse once
};

}  // namespace intro::contract
