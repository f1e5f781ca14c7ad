// Starts the disk writes of files being written while more are still to come, so that the flush
// that must come before they are moved into place finds most of them on the disk already: the
// disk works while the program goes on making the next files. The flushes are jobs of the
// program's worker pool (workers/worker_pool.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

#include "workers/worker_pool.h"

namespace intro::files {

class EarlyFlush {
 public:
  // Bytes written between two flushes of the file system.
  static constexpr std::size_t kBytesPerFlush = 8u << 20;

  EarlyFlush() = default;
  EarlyFlush(const EarlyFlush&) = delete;
  EarlyFlush& operator=(const EarlyFlush&) = delete;
  ~EarlyFlush() { stop(); }

  // Flushes the file system that folder is on, in the background, as bytes are written there.
  void start(const std::string& folder);
  // Counts bytes written; safe from several threads at once.
  void wrote(std::size_t bytes);
  // Waits for a flush under way.
  void stop();

 private:
  int folder_ = -1;
  std::atomic<std::size_t> unflushed_{0};
  std::mutex mutex_;                      // guards flush_
  workers::WorkerPool::Job<void> flush_;  // the last flush asked for
};

}  // namespace intro::files
