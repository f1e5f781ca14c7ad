#include "workers/usable_processors.h"

#include <sched.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

namespace intro::workers {

namespace {

// The whole processors that quota microseconds in every period of microseconds allow.
std::optional<int> processorsFor(long long quota, long long period) {
  if (quota <= 0 || period <= 0) return std::nullopt;
  return static_cast<int>(std::max(1LL, (quota + period - 1) / period));
}

std::optional<int> tighter(std::optional<int> a, std::optional<int> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// cpu.max: "QUOTA PERIOD", or "max PERIOD" for none.
std::optional<int> readCpuMax(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string quota;
  long long period = 0;
  if (!(in >> quota >> period) || quota == "max") return std::nullopt;
  try {
    return processorsFor(std::stoll(quota), period);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<int> readCfs(const std::filesystem::path& group) {
  long long quota = 0, period = 0;
  std::ifstream q(group / "cpu.cfs_quota_us"), p(group / "cpu.cfs_period_us");
  if (!(q >> quota) || !(p >> period)) return std::nullopt;
  return processorsFor(quota, period);
}

// The group at path below mount and every group above it up to mount.
template <class Read>
std::optional<int> tightestUpward(const std::filesystem::path& mount, std::string path, Read read) {
  std::optional<int> limit;
  while (true) {
    limit = tighter(limit, read(mount / path.substr(path.starts_with('/') ? 1 : 0)));
    if (path.empty() || path == "/") return limit;
    const std::size_t slash = path.rfind('/');
    path = slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
  }
}

}  // namespace

std::optional<int> processorsByQuota(std::string_view cgroups, const std::filesystem::path& root) {
  std::optional<int> limit;
  while (!cgroups.empty()) {
    const std::size_t end = std::min(cgroups.find('\n'), cgroups.size());
    const std::string_view line = cgroups.substr(0, end);
    cgroups.remove_prefix(std::min(end + 1, cgroups.size()));
    // "ID:CONTROLLERS:PATH"
    const std::size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) continue;
    const std::string controllers(line.substr(first + 1, second - first - 1));
    const std::string path(line.substr(second + 1));
    if (controllers.empty()) {  // cgroup v2, mounted at root (or at root/unified beside v1)
      for (const char* mount : {"", "unified"})
        limit = tighter(limit, tightestUpward(root / mount, path, [](const auto& group) {
                          return readCpuMax(group / "cpu.max");
                        }));
    } else if (("," + controllers + ",").find(",cpu,") != std::string::npos) {
      limit = tighter(limit, tightestUpward(root / controllers, path, readCfs));
    }
  }
  return limit;
}

int usableProcessors() {
  int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) processors = std::max(1, CPU_COUNT(&set));
#endif
  std::ifstream in("/proc/self/cgroup");
  const std::string cgroups((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (const auto byQuota = processorsByQuota(cgroups, "/sys/fs/cgroup"))
    processors = std::min(processors, *byQuota);
  return std::max(1, processors);
}

}  // namespace intro::workers
