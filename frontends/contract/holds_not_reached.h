// What a headless run or a render says when the show ended before a hold it was given (the
// hold did not happen; the run itself went well).
#pragma once

#include <cstdio>
#include <string>

#include "contract/scheduled_holds.h"

namespace intro::contract {

// An empty string when the run that ended at virtual time end_ns reached every hold.
inline std::string holdsNotReached(const contract::ScheduledHolds& holds, hw::Nanos end_ns) {
  const contract::PlayerHold* missed = holds.firstNotReached(end_ns);
  if (!missed) return {};
  char text[160];
  std::snprintf(text, sizeof text,
                "the show ended at %.3f s of output, before the hold at %.3f s (--hold-at): "
                "the player was not held there",
                static_cast<double>(holds.outputTime(end_ns)) / 1e9,
                static_cast<double>(missed->outputStart_ns()) / 1e9);
  return text;
}

}  // namespace intro::contract
