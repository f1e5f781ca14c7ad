#include "render/progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace intro::render {

ProgressLine::ProgressLine(bool quiet)
    : active_(!quiet && isatty(STDERR_FILENO)),
      started_(std::chrono::steady_clock::now()),
      lastDrawn_(started_) {}

void ProgressLine::update(hw::Nanos virtual_ns, std::int64_t refreshes) {
  if (!active_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastDrawn_ < std::chrono::milliseconds(200))
    return;  // first after 0.2 s, then 5 a second
  lastDrawn_ = now;
  const double real_s = std::chrono::duration<double>(now - started_).count();
  const double virtual_s = static_cast<double>(virtual_ns) / 1e9;
  std::fprintf(stderr, "\rintro: %.1f s of the show, %lld refreshes, %.0fx real time\033[K",
               virtual_s, static_cast<long long>(refreshes), real_s > 0 ? virtual_s / real_s : 0.0);
  std::fflush(stderr);
  shown_ = true;
}

void ProgressLine::clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace intro::render
