#include "contract/scheduled_holds.h"

#include <algorithm>

namespace intro::contract {

std::int64_t pulseAtOrAfter(hw::Nanos t_ns) {
  std::int64_t n = hw::refreshAt(std::max<hw::Nanos>(t_ns, 0));
  if (hw::refreshStart_ns(n) < t_ns) ++n;
  return std::max<std::int64_t>(n, 1);
}

ScheduledHolds::ScheduledHolds(const std::vector<Span>& spans) {
  std::int64_t held = 0;
  std::int64_t goesOn = 0;  // the output refresh at which the last hold ended
  for (const Span& s : spans) {
    const std::int64_t start = pulseAtOrAfter(s.start_ns);
    const std::int64_t end = pulseAtOrAfter(s.end_ns);
    if (end <= start || start <= goesOn) continue;
    holds_.push_back({start - held, end - start, held});
    held += end - start;
    goesOn = end;
  }
}

namespace {

// The first hold whose pulse comes after `pulse`.
auto firstAfter(const std::vector<PlayerHold>& holds, std::int64_t pulse) {
  return std::upper_bound(holds.begin(), holds.end(), pulse,
                          [](std::int64_t p, const PlayerHold& h) { return p < h.pulse; });
}

}  // namespace

const PlayerHold* ScheduledHolds::beginningAt(std::int64_t pulse) const {
  auto it = firstAfter(holds_, pulse);
  if (it == holds_.begin() || std::prev(it)->pulse != pulse) return nullptr;
  return &*std::prev(it);
}

std::int64_t ScheduledHolds::heldThrough(std::int64_t pulse) const {
  auto it = firstAfter(holds_, pulse);
  if (it == holds_.begin()) return 0;
  const PlayerHold& last = *std::prev(it);
  return last.heldBefore + last.refreshes;
}

hw::Nanos ScheduledHolds::outputTime(hw::Nanos t_ns) const {
  auto it = std::upper_bound(holds_.begin(), holds_.end(), t_ns,
                             [](hw::Nanos t, const PlayerHold& h) { return t < h.virtual_ns(); });
  if (it == holds_.begin()) return t_ns;
  const PlayerHold& last = *std::prev(it);
  return t_ns - last.virtual_ns() + last.outputEnd_ns();
}

hw::Nanos ScheduledHolds::virtualTime(hw::Nanos t_ns) const {
  auto it =
      std::upper_bound(holds_.begin(), holds_.end(), t_ns,
                       [](hw::Nanos t, const PlayerHold& h) { return t < h.outputStart_ns(); });
  if (it == holds_.begin()) return t_ns;
  const PlayerHold& last = *std::prev(it);
  return last.virtual_ns() + std::max<hw::Nanos>(0, t_ns - last.outputEnd_ns());
}

const PlayerHold* ScheduledHolds::firstNotReached(hw::Nanos end_ns) const {
  auto it = std::upper_bound(holds_.begin(), holds_.end(), end_ns,
                             [](hw::Nanos t, const PlayerHold& h) { return t < h.virtual_ns(); });
  return it == holds_.end() ? nullptr : &*it;
}

}  // namespace intro::contract
