#include "description/watch_builds.h"

#include <utility>

namespace intro::description {

WatchBuilds::WatchBuilds(DescriptionWatch watch, std::chrono::milliseconds interval)
    : watch_(std::move(watch)), interval_(interval), thread_([this] { run(); }) {}

WatchBuilds::~WatchBuilds() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

std::optional<WatchBuilds::Build> WatchBuilds::take() {
  const std::lock_guard lock(mutex_);
  return std::exchange(finished_, std::nullopt);
}

void WatchBuilds::run() {
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, interval_, [this] { return stopping_; })) {
    lock.unlock();
    std::optional<Build> build;
    if (watch_.changed()) {
      std::vector<std::filesystem::path> saved = watch_.savedFiles();
      LintResult result = watch_.rebuild();
      if (!watch_.overtaken()) build = Build{std::move(saved), std::move(result)};
    }
    lock.lock();
    if (build) finished_ = std::move(build);
  }
}

}  // namespace intro::description
