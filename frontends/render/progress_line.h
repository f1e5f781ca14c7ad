// The line that tells how far a render has come: virtual time done, frames made and how many a
// second, speed against real time, and the time left once the run's end is known. It goes to a
// sink the command line gives when the line is to be seen (standard error is a terminal, no
// --quiet), which draws it in place.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "hw/timing.h"

namespace intro::render {

// Draws the progress line in place of the one before; an empty line removes it.
using ProgressSink = std::function<void(const std::string& line)>;

class ProgressLine {
 public:
  // An empty sink: no line.
  explicit ProgressLine(ProgressSink sink);
  ~ProgressLine() { clear(); }
  // The virtual time at which the run will end (a video knows it from its sound pass).
  void setEnd(hw::Nanos end_ns) { end_ns_ = end_ns; }
  // Frames made so far, where they are not one per refresh.
  void setFrames(std::int64_t frames) { frames_ = frames; }
  void update(hw::Nanos virtual_ns, std::int64_t refreshes);
  // Removes the line (before a message or at the end).
  void clear();

 private:
  ProgressSink sink_;
  bool shown_ = false;
  hw::Nanos end_ns_ = -1;
  std::int64_t frames_ = -1;
  std::chrono::steady_clock::time_point started_, lastDrawn_;
};

}  // namespace intro::render
