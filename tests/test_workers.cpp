// The output path's worker pool: as many threads as the processors the process may use, jobs
// started in order, and work that waits for other work never stalling it.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <latch>
#include <vector>

#include "media/in_order_jobs.h"
#include "test_folder.h"
#include "workers/usable_processors.h"
#include "workers/worker_pool.h"

namespace intro::workers {
namespace {

namespace fs = std::filesystem;

std::size_t threadsOfThisProcess() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Pinned to two processors (taskset -c 0,1), the process counts two, and a pool sized by them
// starts no more than two threads for ten jobs that are all out at once.
TEST(WorkerPool, PinnedToTwoProcessorsStartsTwoThreads) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  if (CPU_COUNT(&before) < 2) GTEST_SKIP() << "this machine lets the test use one processor";
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
    if (CPU_ISSET(cpu, &before)) CPU_SET(cpu, &two), ++taken;
  ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
  const int processors = usableProcessors();
  {
    const std::size_t threadsBefore = threadsOfThisProcess();
    WorkerPool pool(static_cast<std::size_t>(processors));
    std::latch allOut(1);
    std::atomic<int> running{0}, most{0};
    std::vector<WorkerPool::Job<void>> jobs;
    for (int i = 0; i < 10; ++i)
      jobs.push_back(pool.submit([&] {
        const int now = ++running;
        for (int m = most; now > m && !most.compare_exchange_weak(m, now);) {
        }
        allOut.wait();
        --running;
      }));
    const std::size_t threadsDuring = threadsOfThisProcess();
    allOut.count_down();
    for (auto& job : jobs) job.get();
    EXPECT_LE(threadsDuring - threadsBefore, 2u);
    EXPECT_LE(most.load(), 2);
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(processors, 2);
}

// A job that waits for another job given after it, on a pool of one thread: the waiting thread
// runs the other itself.
TEST(WorkerPool, WorkThatWaitsForWorkFinishesOnOneThread) {
  WorkerPool pool(1);
  auto outer = pool.submit([&pool] {
    int sum = 0;
    std::vector<WorkerPool::Job<int>> inner;
    for (int i = 1; i <= 5; ++i) inner.push_back(pool.submit([i] { return i * i; }));
    for (auto& job : inner) sum += job.get();
    return sum;
  });
  EXPECT_EQ(outer.get(), 55);
}

TEST(WorkerPool, ResultsComeInTheOrderTheJobsWereGiven) {
  WorkerPool pool(3);
  std::vector<int> taken;
  {
    media::InOrderJobs<int> jobs(4, pool);
    for (int i = 0; i < 100; ++i) jobs.run([i] { return i; }, [&](int r) { taken.push_back(r); });
    jobs.finish([&](int r) { taken.push_back(r); });
  }
  ASSERT_EQ(taken.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(taken[static_cast<std::size_t>(i)], i);
}

// A cgroup's CPU quota, v2 and v1, in the process's group or one above it: the tightest counts,
// rounded up to whole processors.
TEST(UsableProcessors, ACgroupQuotaAllowsWhatItsTimeAllows) {
  const fs::path root = intro::testing::testFolder("intro-cgroups");
  fs::remove_all(root);
  auto write = [&](const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  };
  write(root / "app/cpu.max", "max 100000\n");
  EXPECT_EQ(processorsByQuota("0::/app\n", root), std::nullopt);
  write(root / "cpu.max", "250000 100000\n");
  EXPECT_EQ(processorsByQuota("0::/app\n", root), 3);
  write(root / "app/job/cpu.max", "50000 100000\n");
  EXPECT_EQ(processorsByQuota("0::/app/job\n", root), 1);
  write(root / "cpu,cpuacct/box/cpu.cfs_quota_us", "200000\n");
  write(root / "cpu,cpuacct/box/cpu.cfs_period_us", "100000\n");
  write(root / "cpu,cpuacct/cpu.cfs_quota_us", "-1\n");
  write(root / "cpu,cpuacct/cpu.cfs_period_us", "100000\n");
  EXPECT_EQ(processorsByQuota("4:memory:/box\n3:cpu,cpuacct:/box\n", root), 2);
  EXPECT_EQ(processorsByQuota("3:cpuset:/box\n", root), std::nullopt);
  EXPECT_EQ(processorsByQuota("", root), std::nullopt);
  fs::remove_all(root);
  EXPECT_GE(usableProcessors(), 1);
}

}  // namespace
}  // namespace intro::workers
