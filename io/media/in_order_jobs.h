// Work given to the program's worker pool with its results taken in the order it was given: the
// encoders of GIF frames and PNG files run beside the show, and the file is still the same byte
// for byte. Jobs start in the order given, so a job may wait for one given before it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>

#include "workers/worker_pool.h"

namespace intro::media {

template <class Result>
class InOrderJobs {
 public:
  // At most as many jobs out at once as the pool has threads (two at least, so that one is
  // made while the one before is taken).
  InOrderJobs() : InOrderJobs(std::max<std::size_t>(2, workers::WorkerPool::shared().threads())) {}
  explicit InOrderJobs(std::size_t maxRunning,
                       workers::WorkerPool& pool = workers::WorkerPool::shared())
      : maxRunning_(std::max<std::size_t>(1, maxRunning)), pool_(pool) {}
  InOrderJobs(const InOrderJobs&) = delete;
  InOrderJobs& operator=(const InOrderJobs&) = delete;

  // The jobs still out are run (or waited for) first: they may use what the caller owns.
  ~InOrderJobs() {
    for (auto& job : jobs_) {
      try {
        job.get();
      } catch (...) {  // its result was not wanted
      }
    }
  }

  // Starts job; when maxRunning jobs are already out, first hands the oldest result to take.
  template <class Job, class Take>
  void run(Job&& job, Take&& take) {
    while (jobs_.size() >= maxRunning_) takeOldest(take);
    jobs_.push_back(pool_.submit(std::forward<Job>(job)));
  }

  // Hands every outstanding result to take, oldest first.
  template <class Take>
  void finish(Take&& take) {
    while (!jobs_.empty()) takeOldest(take);
  }

  std::size_t outstanding() const { return jobs_.size(); }

 private:
  template <class Take>
  void takeOldest(Take& take) {
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    take(job.get());
  }

  std::size_t maxRunning_;
  workers::WorkerPool& pool_;
  std::deque<workers::WorkerPool::Job<Result>> jobs_;  // oldest first
};

}  // namespace intro::media
