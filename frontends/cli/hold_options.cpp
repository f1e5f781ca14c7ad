#include "cli/hold_options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace intro::cli {

namespace {

std::string secondsText(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", s);
  return text;
}

hw::Nanos nanos(double s) { return static_cast<hw::Nanos>(std::llround(s * 1e9)); }

// What is wrong with the hold from `from` to `to` after one that ended at `lastEnd` (negative:
// none), or an empty string.
std::string wrongSpan(double from, double to, double lastEnd) {
  const std::int64_t start = contract::pulseAtOrAfter(nanos(from));
  const std::int64_t end = contract::pulseAtOrAfter(nanos(to));
  if (end <= start)
    return "--hold-at " + secondsText(from) + " and --release-at " + secondsText(to) +
           " hold the player for no refresh: a hold lasts whole refreshes of the display, from "
           "the retrace pulse at or after --hold-at to the one at or after --release-at (one "
           "refresh is 14.27 ms)";
  if (lastEnd >= 0 && start <= contract::pulseAtOrAfter(nanos(lastEnd)))
    return "--hold-at " + secondsText(from) + " comes less than one refresh of the display after " +
           "--release-at " + secondsText(lastEnd) + ": give one hold instead";
  return {};
}

}  // namespace

std::optional<contract::ScheduledHolds> scheduledHolds(const ShowOptions& options) {
  std::vector<double> holds = options.holdAt_s, releases = options.releaseAt_s;
  std::sort(holds.begin(), holds.end());
  std::sort(releases.begin(), releases.end());
  std::vector<contract::ScheduledHolds::Span> spans;
  std::size_t h = 0, r = 0;
  double lastEnd = -1;
  std::string error;
  while (error.empty() && h < holds.size()) {
    if (r < releases.size() && releases[r] < holds[h]) {
      error = "--release-at " + secondsText(releases[r]) +
              " comes when the player is not held: a --hold-at goes before it";
    } else if (r == releases.size()) {
      error = "--hold-at " + secondsText(holds[h]) +
              " has no --release-at after it: the player would stand for ever";
    } else if (h + 1 < holds.size() && holds[h + 1] < releases[r]) {
      error = "--hold-at " + secondsText(holds[h + 1]) + " comes while the player is held (from " +
              secondsText(holds[h]) + " s until --release-at " + secondsText(releases[r]) + ")";
    } else if (releases[r] == holds[h]) {
      error = "--release-at " + secondsText(releases[r]) + " must come after its --hold-at";
    } else {
      error = wrongSpan(holds[h], releases[r], lastEnd);
      spans.push_back({nanos(holds[h]), nanos(releases[r])});
      lastEnd = releases[r];
      ++h;
      ++r;
    }
  }
  if (error.empty() && r < releases.size())
    error = "--release-at " + secondsText(releases[r]) +
            " comes when the player is not held: a --hold-at goes before it";
  if (!error.empty()) {
    reportError(error);
    return std::nullopt;
  }
  return contract::ScheduledHolds(spans);
}

bool noHoldsInWindow(const ShowOptions& options) {
  if (options.holdAt_s.empty() && options.releaseAt_s.empty()) return true;
  reportError(std::string(options.holdAt_s.empty() ? "--release-at" : "--hold-at") +
              " holds the player in --headless runs and render; in the window Alt+Pause "
              "holds it");
  return false;
}

}  // namespace intro::cli
