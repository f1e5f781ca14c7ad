#include "render/snapshot_plan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "hw/timing.h"

namespace intro::render {

namespace {

// A render never runs past a day of virtual time; larger values are refused, not wrapped.
constexpr double kMaxSeconds = 86400.0;
constexpr std::int64_t kMaxSnapshots = 1'000'000;

bool parseSeconds(const std::string& s, double& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc{} && p == end && std::isfinite(out) && out >= 0 && out <= kMaxSeconds;
}

bool parseRefresh(const std::string& s, std::int64_t& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc{} && p == end && out >= 0 &&
         out <= hw::refreshAt(hw::Nanos{86400} * hw::kNanosPerSecond);
}

// "A" or "A-B" into its one or two parts.
std::pair<std::string, std::string> splitRange(const std::string& s) {
  const auto dash = s.find('-', 1);
  if (dash == std::string::npos) return {s, s};
  return {s.substr(0, dash), s.substr(dash + 1)};
}

}  // namespace

std::string planSnapshots(const std::vector<std::string>& at,
                          const std::vector<std::string>& refresh, SnapshotPlan& plan) {
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
  for (const auto& s : at) {
    const auto [a, b] = splitRange(s);
    double first = 0, last = 0;
    if (!parseSeconds(a, first) || !parseSeconds(b, last) || last < first)
      return "--at " + s + ": expected a time in seconds (0 to 86400) or a range FIRST-LAST";
    ranges.emplace_back(hw::refreshAt(static_cast<hw::Nanos>(std::llround(first * 1e9))),
                        hw::refreshAt(static_cast<hw::Nanos>(std::llround(last * 1e9))));
  }
  for (const auto& s : refresh) {
    const auto [a, b] = splitRange(s);
    std::int64_t first = 0, last = 0;
    if (!parseRefresh(a, first) || !parseRefresh(b, last) || last < first)
      return "--refresh " + s + ": expected a refresh number (from 0) or a range FIRST-LAST";
    ranges.emplace_back(first, last);
  }
  std::int64_t total = 0;
  for (auto [first, last] : ranges) total += last - first + 1;
  if (total > kMaxSnapshots)
    return "more than " + std::to_string(kMaxSnapshots) + " snapshots asked for";
  for (auto [first, last] : ranges)
    for (std::int64_t n = first; n <= last; ++n) plan.refreshes.push_back(n);
  std::sort(plan.refreshes.begin(), plan.refreshes.end());
  plan.refreshes.erase(std::unique(plan.refreshes.begin(), plan.refreshes.end()),
                       plan.refreshes.end());
  return {};
}

std::string snapshotPath(const std::string& out, const SnapshotPlan& plan, std::int64_t n) {
  if (plan.refreshes.size() <= 1) return out;
  std::filesystem::path p(out);
  char number[32];
  std::snprintf(number, sizeof number, "-%06lld", static_cast<long long>(n));
  const std::string name = p.stem().string() + number + p.extension().string();
  return (p.has_parent_path() ? p.parent_path() / name : std::filesystem::path(name)).string();
}

}  // namespace intro::render
