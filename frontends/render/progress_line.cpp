#include "render/progress_line.h"

#include <algorithm>
#include <cstdio>

namespace intro::render {

ProgressLine::ProgressLine(ProgressSink sink)
    : sink_(std::move(sink)), started_(std::chrono::steady_clock::now()), lastDrawn_(started_) {}

void ProgressLine::update(hw::Nanos virtual_ns, std::int64_t refreshes) {
  if (!sink_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastDrawn_ < std::chrono::milliseconds(200))
    return;  // first after 0.2 s, then 5 a second
  lastDrawn_ = now;
  const double real_s = std::chrono::duration<double>(now - started_).count();
  const double virtual_s = static_cast<double>(virtual_ns) / 1e9;
  const std::int64_t frames = frames_ >= 0 ? frames_ : refreshes;
  const double speed = real_s > 0 ? virtual_s / real_s : 0.0;
  char left[64] = "";
  if (end_ns_ > 0 && speed > 0)
    std::snprintf(left, sizeof left, ", %.0f s left",
                  std::max(0.0, (static_cast<double>(end_ns_) / 1e9 - virtual_s) / speed));
  char line[192];
  std::snprintf(line, sizeof line,
                "%.1f s of the show, %lld frames, %.0f frames/s, %.0fx real time%s", virtual_s,
                static_cast<long long>(frames),
                real_s > 0 ? static_cast<double>(frames) / real_s : 0.0, speed, left);
  sink_(line);
  shown_ = true;
}

void ProgressLine::clear() {
  if (!shown_) return;
  sink_({});
  shown_ = false;
}

}  // namespace intro::render
