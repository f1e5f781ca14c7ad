#include "workers/worker_pool.h"

#include <algorithm>
#include <system_error>

#include "workers/usable_processors.h"

namespace intro::workers {

WorkerPool::WorkerPool(std::size_t threads) : maxThreads_(std::max<std::size_t>(1, threads)) {}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

WorkerPool& WorkerPool::shared() {
  // Never destroyed: its threads are idle when the program ends, and none is joined then.
  static WorkerPool* const pool = new WorkerPool(static_cast<std::size_t>(usableProcessors()));
  return *pool;
}

bool WorkerPool::enqueue(std::shared_ptr<Task> task) {
  {
    const std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(task));
    if (waiting_.size() > idle_ && threads_.size() < maxThreads_) {
      try {
        threads_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        if (threads_.empty()) {  // the job runs on the caller's thread, then
          waiting_.pop_back();
          return false;
        }
      }
    }
  }
  wake_.notify_one();
  return true;
}

void WorkerPool::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    --idle_;
    if (waiting_.empty()) return;  // stopping, and nothing left to do
    std::shared_ptr<Task> task = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    if (task->claim()) task->run();
    lock.lock();
  }
}

}  // namespace intro::workers
