// A show opened from the desktop (the desktop entry runs `intro --from-desktop FILE`): nobody
// reads standard error there, so whatever refuses to play is shown in a message box as well.
#pragma once

#include <string>

#include "contract/outcome.h"

namespace intro::cli {

// Prints the line (reportError) and, from the desktop, shows it in a message box titled "intro"
// until it is closed. Returns kExitBadInput, as a refusal on the command line does.
int refuseLive(const std::string& line, bool fromDesktop);

// finish() of the live player's outcome; from the desktop, a refusal (a window that could not be
// opened, a screenshot that could not be written) is shown in a message box as well.
int finishLive(const contract::Outcome& outcome, bool fromDesktop);

}  // namespace intro::cli
