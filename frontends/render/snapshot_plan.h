// Which refreshes a PNG render takes: --at TIME (the refresh showing at that virtual time) and
// --refresh N, each also as a range FIRST-LAST (every refresh from one to the other, both
// included), repeatable. One snapshot is written to OUT itself; several are numbered by their
// refresh, OUT's name with "-NNNNNN" before the extension.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace intro::render {

struct SnapshotPlan {
  std::vector<std::int64_t> refreshes;  // sorted, without repeats
};

// Adds the refreshes of each --at and --refresh. Returns an empty string or what is wrong.
std::string planSnapshots(const std::vector<std::string>& at,
                          const std::vector<std::string>& refresh, SnapshotPlan& plan);

// The file a snapshot of refresh n goes to.
std::string snapshotPath(const std::string& out, const SnapshotPlan& plan, std::int64_t n);

}  // namespace intro::render
