#include "files/early_flush.h"

#include <fcntl.h>
#include <unistd.h>

namespace intro::files {

void EarlyFlush::start(const std::string& folder) {
#ifdef __linux__
  stop();
  folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#else
  (void)folder;
#endif
}

void EarlyFlush::wrote(std::size_t bytes) {
  if (folder_ < 0) return;
  if (unflushed_.fetch_add(bytes) + bytes < kBytesPerFlush) return;
  unflushed_ = 0;
  const std::lock_guard lock(mutex_);
  // One flush at a time: one asked for while another runs would find little more to do.
  if (flush_.valid() && !flush_.endsWithin(std::chrono::seconds(0))) return;
  if (flush_.valid()) flush_.get();
  flush_ = workers::WorkerPool::shared().submit([folder = folder_] {
#ifdef __linux__
    ::syncfs(folder);  // its result does not matter: the flush before the move reports failures
#else
    (void)folder;
#endif
  });
}

void EarlyFlush::stop() {
  {
    const std::lock_guard lock(mutex_);
    if (flush_.valid()) flush_.get();
    flush_ = {};
  }
  if (folder_ >= 0) ::close(folder_);
  folder_ = -1;
}

}  // namespace intro::files
