// --hold-at and --release-at: holds of the whole player (what Alt+Pause does in the window) for
// the headless run and the renderer.
#pragma once

#include <optional>

#include "cli/run_options.h"
#include "contract/scheduled_holds.h"

namespace intro::cli {

// The holds the options ask for. Each --hold-at needs a --release-at after it before the next
// --hold-at, and each hold must last at least one refresh of the display and begin at least one
// after the one before ends (a hold lasts whole refreshes). Otherwise prints one line on
// standard error and returns nothing.
std::optional<contract::ScheduledHolds> scheduledHolds(const ShowOptions& options);

// Refuses holds for the window, where Alt+Pause holds the player; false after printing why.
bool noHoldsInWindow(const ShowOptions& options);

}  // namespace intro::cli
