#include "cli/process_clock.h"

#include <sys/resource.h>

#include <chrono>

namespace intro::cli {

namespace {

std::chrono::steady_clock::time_point mainStarted = std::chrono::steady_clock::now();
double beforeMain_s = 0;

double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

}  // namespace

void markMainStarted() {
  mainStarted = std::chrono::steady_clock::now();
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) == 0)
    beforeMain_s = seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double processSeconds() {
  return beforeMain_s +
         std::chrono::duration<double>(std::chrono::steady_clock::now() - mainStarted).count();
}

}  // namespace intro::cli
