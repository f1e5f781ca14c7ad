// The line on standard error that tells how far a render has come: virtual time done, frames
// made and how many a second, speed against real time, and the time left once the run's end is
// known. Shown only when standard error is a terminal and not --quiet.
#pragma once

#include <chrono>
#include <cstdint>

#include "hw/timing.h"

namespace intro::render {

class ProgressLine {
 public:
  explicit ProgressLine(bool quiet);
  ~ProgressLine() { clear(); }
  // The virtual time at which the run will end (a video knows it from its sound pass).
  void setEnd(hw::Nanos end_ns) { end_ns_ = end_ns; }
  // Frames made so far, where they are not one per refresh.
  void setFrames(std::int64_t frames) { frames_ = frames; }
  void update(hw::Nanos virtual_ns, std::int64_t refreshes);
  // Removes the line (before a message or at the end).
  void clear();

 private:
  bool shown_ = false;
  bool active_ = false;
  hw::Nanos end_ns_ = -1;
  std::int64_t frames_ = -1;
  std::chrono::steady_clock::time_point started_, lastDrawn_;
};

}  // namespace intro::render
