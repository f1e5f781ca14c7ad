// `--watch` beside the window: a description whose files were saved is built on a thread of its
// own, so that the window, its keys and signals are answered while it builds. A build that a
// newer save overtakes is abandoned (its result is never handed on) and the newest is built.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "description/show_lint.h"
#include "description/show_watch.h"

namespace intro::description {

class WatchBuilds {
 public:
  struct Build {
    std::vector<std::filesystem::path> saved;  // the files the author saved (savedFiles)
    LintResult result;
  };

  // Looks at the files every `interval` (a save must stand still that long to be built).
  explicit WatchBuilds(DescriptionWatch watch,
                       std::chrono::milliseconds interval = std::chrono::milliseconds(200));
  // Waits for a build under way, which its input limits keep short.
  ~WatchBuilds();
  WatchBuilds(const WatchBuilds&) = delete;
  WatchBuilds& operator=(const WatchBuilds&) = delete;

  // The newest build finished since the last call, if there is one; never waits.
  std::optional<Build> take();

 private:
  void run();

  DescriptionWatch watch_;  // the thread's only
  const std::chrono::milliseconds interval_;
  std::mutex mutex_;  // guards what follows
  std::condition_variable wake_;
  bool stopping_ = false;
  std::optional<Build> finished_;
  std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace intro::description
