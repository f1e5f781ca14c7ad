// The output path's one pool of worker threads: the coders of GIF frames and PNG files, the
// stretches and the sound of a video, the moves of a folder's files into place and the early
// flushes of the disk all run on it. It has as many threads as the process may use processors
// (usable_processors.h), started as work comes and kept for the next. A thread that waits for a
// job that no worker has taken yet runs it itself, so that work which waits for other work (a
// video stretch for its frames' conversions) never stalls the pool, however few threads it has.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace intro::workers {

class WorkerPool {
  struct Task {
    virtual ~Task() = default;
    virtual void run() = 0;
    // Whoever claims the task runs it: a worker that takes it from the queue, or one who waits.
    bool claim() { return !claimed.exchange(true); }
    std::atomic<bool> claimed{false};
  };
  template <class Result>
  struct TaskOf final : Task {
    explicit TaskOf(std::packaged_task<Result()> given) : work(std::move(given)) {}
    void run() override { work(); }
    std::packaged_task<Result()> work;
  };

 public:
  // A job given to the pool, and its result.
  template <class Result>
  class Job {
   public:
    Job() = default;
    // The result (or the exception the work threw); a job that no worker has taken yet runs
    // here, on the waiting thread.
    Result get() {
      if (task_->claim()) task_->run();
      return result_.get();
    }
    // Waits for the job's end at most `time`, without running it here: whether it has ended.
    template <class Rep, class Period>
    bool endsWithin(std::chrono::duration<Rep, Period> time) const {
      return result_.wait_for(time) == std::future_status::ready;
    }
    bool valid() const { return result_.valid(); }

   private:
    friend class WorkerPool;
    std::shared_ptr<TaskOf<Result>> task_;
    std::future<Result> result_;
  };

  explicit WorkerPool(std::size_t threads);
  // Runs the jobs still waiting, then ends the threads.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The program's pool, of usableProcessors() threads at its first use.
  static WorkerPool& shared();

  // The most threads it starts.
  std::size_t threads() const { return maxThreads_; }

  // Gives work (a callable without arguments) to the pool; jobs are started in the order given.
  // Where no thread can be started the work runs at once, here.
  template <class Work>
  Job<std::invoke_result_t<Work&>> submit(Work&& work) {
    using Result = std::invoke_result_t<Work&>;
    auto task =
        std::make_shared<TaskOf<Result>>(std::packaged_task<Result()>(std::forward<Work>(work)));
    Job<Result> job;
    job.task_ = task;
    job.result_ = task->work.get_future();
    if (!enqueue(task) && task->claim()) task->run();
    return job;
  }

 private:
  bool enqueue(std::shared_ptr<Task> task);  // false: no thread will ever run it
  void work();

  const std::size_t maxThreads_;
  std::mutex mutex_;  // guards what follows
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Task>> waiting_;  // oldest first; some may be claimed already
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;  // threads waiting for a job
  bool stopping_ = false;
};

}  // namespace intro::workers
