// The line on standard error that tells how far a render has come: virtual time done, refreshes,
// speed against real time. Shown only when standard error is a terminal and not --quiet.
#pragma once

#include <chrono>
#include <cstdint>

#include "hw/timing.h"

namespace intro::render {

class ProgressLine {
 public:
  explicit ProgressLine(bool quiet);
  ~ProgressLine() { clear(); }
  void update(hw::Nanos virtual_ns, std::int64_t refreshes);
  // Removes the line (before a message or at the end).
  void clear();

 private:
  bool shown_ = false;
  bool active_ = false;
  std::chrono::steady_clock::time_point started_, lastDrawn_;
};

}  // namespace intro::render
