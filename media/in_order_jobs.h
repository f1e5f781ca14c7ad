// Work spread over worker threads with its results taken in the order it was given: the encoders
// of GIF frames and PNG files run beside the show, and the file is still the same byte for byte.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <future>
#include <thread>
#include <utility>

namespace intro::media {

template <class Result>
class InOrderJobs {
 public:
  // At most as many jobs at once as the machine has hardware threads (two at least).
  InOrderJobs() : maxRunning_(std::max<std::size_t>(2, std::thread::hardware_concurrency())) {}
  explicit InOrderJobs(std::size_t maxRunning)
      : maxRunning_(std::max<std::size_t>(1, maxRunning)) {}

  // Starts job; when maxRunning jobs are already out, first hands the oldest result to take.
  template <class Job, class Take>
  void run(Job&& job, Take&& take) {
    while (jobs_.size() >= maxRunning_) takeOldest(take);
    // Where no thread can be started, the job runs when its result is taken.
    jobs_.push_back(std::async(std::launch::async | std::launch::deferred, std::forward<Job>(job)));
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
    Result r = jobs_.front().get();
    jobs_.pop_front();
    take(std::move(r));
  }

  std::size_t maxRunning_;
  std::deque<std::future<Result>> jobs_;
};

}  // namespace intro::media
