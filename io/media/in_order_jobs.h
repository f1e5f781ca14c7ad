// Work spread over worker threads with its results taken in the order it was given: the encoders
// of GIF frames and PNG files run beside the show, and the file is still the same byte for byte.
// The threads are started as the work needs them and kept for the next jobs (a series of
// thousands of small files would otherwise spend a good part of its time starting threads), and
// they start jobs in the order given, so a job may wait for one given before it.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace intro::media {

template <class Result>
class InOrderJobs {
 public:
  // At most as many jobs at once as the machine has hardware threads (two at least).
  InOrderJobs() : InOrderJobs(std::max<std::size_t>(2, std::thread::hardware_concurrency())) {}
  // At most maxRunning jobs given and not yet taken, run by at most maxThreads threads (for work
  // that never waits, as many as the processors it may use: more only take turns on them).
  explicit InOrderJobs(std::size_t maxRunning, std::size_t maxThreads = SIZE_MAX)
      : maxRunning_(std::max<std::size_t>(1, maxRunning)),
        maxThreads_(std::clamp<std::size_t>(maxThreads, 1, maxRunning_)) {}
  InOrderJobs(const InOrderJobs&) = delete;
  InOrderJobs& operator=(const InOrderJobs&) = delete;

  // The jobs still waiting are run before the threads end.
  ~InOrderJobs() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // Starts job; when maxRunning jobs are already out, first hands the oldest result to take.
  template <class Job, class Take>
  void run(Job&& job, Take&& take) {
    while (results_.size() >= maxRunning_) takeOldest(take);
    std::packaged_task<Result()> task(std::forward<Job>(job));
    results_.push_back(task.get_future());
    std::unique_lock lock(mutex_);
    waiting_.push_back(std::move(task));
    if (waiting_.size() > idle_ && threads_.size() < maxThreads_) {
      try {
        threads_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        // Where no thread can be started, the job runs now on this one.
        if (threads_.empty()) {
          std::packaged_task<Result()> now = std::move(waiting_.front());
          waiting_.pop_front();
          lock.unlock();
          now();
          return;
        }
      }
    }
    lock.unlock();
    wake_.notify_one();
  }

  // Hands every outstanding result to take, oldest first.
  template <class Take>
  void finish(Take&& take) {
    while (!results_.empty()) takeOldest(take);
  }

  std::size_t outstanding() const { return results_.size(); }

 private:
  template <class Take>
  void takeOldest(Take& take) {
    Result r = results_.front().get();
    results_.pop_front();
    take(std::move(r));
  }

  void work() {
    std::unique_lock lock(mutex_);
    while (true) {
      ++idle_;
      wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      --idle_;
      if (waiting_.empty()) return;  // stopping, and nothing left to do
      std::packaged_task<Result()> task = std::move(waiting_.front());
      waiting_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
  }

  std::size_t maxRunning_, maxThreads_;
  std::deque<std::future<Result>> results_;  // of the jobs given, oldest first

  std::mutex mutex_;  // guards what follows
  std::condition_variable wake_;
  std::deque<std::packaged_task<Result()>> waiting_;  // jobs not yet started, oldest first
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;  // threads waiting for a job
  bool stopping_ = false;
};

}  // namespace intro::media
