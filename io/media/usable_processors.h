// The processors this process may run on: taskset and cgroup cpusets give fewer than the machine
// has (which std::thread::hardware_concurrency counts).
#pragma once

namespace intro::media {

int usableProcessors();

}  // namespace intro::media
