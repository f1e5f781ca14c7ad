// How many processors this process may use at once: the ones it may run on (taskset, a
// container's cpuset: sched_getaffinity), fewer where a cgroup's CPU quota allows less time
// than that (a container given "2 CPUs" on a machine of 32).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace intro::workers {

// At least 1.
int usableProcessors();

// The processors a cgroup CPU quota allows, rounded up, or nothing where no quota is set. cgroups
// is /proc/self/cgroup's text; root, where the cgroup file systems are (/sys/fs/cgroup). Reads
// cgroup v2's cpu.max and v1's cpu.cfs_quota_us and cpu.cfs_period_us, of the process's own
// group and of the groups above it, and takes the tightest.
std::optional<int> processorsByQuota(std::string_view cgroups, const std::filesystem::path& root);

}  // namespace intro::workers
