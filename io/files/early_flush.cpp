#include "files/early_flush.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

namespace intro::files {

void EarlyFlush::start(const std::string& folder) {
#ifdef __linux__
  stop();
  folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) return;
  stopping_ = false;
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    ::close(folder_);  // no early flush, then: the one before the move still comes
    folder_ = -1;
  }
#else
  (void)folder;
#endif
}

void EarlyFlush::wrote(std::size_t bytes) {
  if (folder_ < 0) return;
  if (unflushed_.fetch_add(bytes) + bytes < kBytesPerFlush) return;
  unflushed_ = 0;
  {
    const std::lock_guard lock(mutex_);
    wanted_ = true;
  }
  wake_.notify_one();
}

void EarlyFlush::stop() {
  if (thread_.joinable()) {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  if (folder_ >= 0) ::close(folder_);
  folder_ = -1;
}

void EarlyFlush::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return wanted_ || stopping_; });
    if (stopping_) return;
    wanted_ = false;
    lock.unlock();
#ifdef __linux__
    ::syncfs(folder_);  // its result does not matter: the flush before the move reports failures
#endif
    lock.lock();
  }
}

}  // namespace intro::files
