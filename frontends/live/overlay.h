// What the live window says over the picture: a line of state while it lasts ("Paused",
// "Held"), a note for a few seconds (a screenshot's name, its error, the volume), a fault that
// stays until it is mended, and the keys' help. The window draws it over the picture it presents
// (live/overlay_image.h), never into the show's frame, its traces or its screenshots.
//
// Times are of the steady clock (LiveClock::steadyNow_ns). No SDL here.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace intro::live {

class Overlay {
 public:
  static constexpr std::int64_t kNoteDuration_ns = 4'000'000'000;
  static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

  // A note shown for duration_ns from now_ns; it takes the place of the note before it.
  void showLine(std::string text, std::int64_t now_ns, std::int64_t duration_ns = kNoteDuration_ns);
  // The state line ("Paused"); empty: none.
  void setState(std::string text);
  // A fault that stays until it is cleared (an empty text clears it).
  void setFault(std::string text);
  void toggleHelp();
  bool helpShown() const { return helpShown_; }

  // Drops a note whose time is over; true when what the overlay shows changed since the last
  // call (or was never asked), so the window must be drawn again.
  bool update(std::int64_t now_ns);
  // When the overlay next changes by itself (a note's time is over), or kNever.
  std::int64_t nextChange_ns() const { return noteShown() ? noteUntil_ns_ : kNever; }

  // The lines of the corner box: state, fault, note (those there are), each one line, control
  // bytes written as \xHH.
  enum class LineKind { State, Fault, Note };
  struct Line {
    LineKind kind;
    std::string text;
  };
  std::vector<Line> cornerLines() const;
  // The help's lines, the first its heading.
  static const std::vector<std::string>& helpLines();
  // Changes whenever what the overlay shows does (for caching what was drawn of it).
  std::uint64_t version() const { return version_; }
  bool empty() const { return !helpShown_ && cornerLines().empty(); }

 private:
  bool noteShown() const { return !note_.empty(); }
  void changed() { ++version_; }

  std::string state_, fault_, note_;
  std::int64_t noteUntil_ns_ = 0;
  bool helpShown_ = false;
  std::uint64_t version_ = 1;
  std::uint64_t seenVersion_ = 0;
};

}  // namespace intro::live
