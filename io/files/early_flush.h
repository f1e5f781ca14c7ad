// Starts the disk writes of files being written while more are still to come, so that the flush
// that must come before they are moved into place finds most of them on the disk already: the
// disk works while the program goes on making the next files.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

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
  // Waits for a flush under way and ends the thread.
  void stop();

 private:
  void run();

  int folder_ = -1;
  std::atomic<std::size_t> unflushed_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool wanted_ = false, stopping_ = false;
  std::thread thread_;
};

}  // namespace intro::files
