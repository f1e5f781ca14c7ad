#include "live/overlay.h"

#include <utility>

#include "files/printable.h"

namespace intro::live {

void Overlay::showLine(std::string text, std::int64_t now_ns, std::int64_t duration_ns) {
  note_ = files::printable(text);
  noteUntil_ns_ = duration_ns >= kNever - now_ns ? kNever : now_ns + duration_ns;
  changed();
}

void Overlay::setState(std::string text) {
  text = files::printable(text);
  if (text == state_) return;
  state_ = std::move(text);
  changed();
}

void Overlay::setFault(std::string text) {
  text = files::printable(text);
  if (text == fault_) return;
  fault_ = std::move(text);
  changed();
}

void Overlay::toggleHelp() {
  helpShown_ = !helpShown_;
  changed();
}

bool Overlay::update(std::int64_t now_ns) {
  if (noteShown() && now_ns >= noteUntil_ns_) {
    note_.clear();
    changed();
  }
  const bool news = version_ != seenVersion_;
  seenVersion_ = version_;
  return news;
}

std::vector<Overlay::Line> Overlay::cornerLines() const {
  std::vector<Line> lines;
  if (!state_.empty()) lines.push_back({LineKind::State, state_});
  if (!fault_.empty()) lines.push_back({LineKind::Fault, fault_});
  if (!note_.empty()) lines.push_back({LineKind::Note, note_});
  return lines;
}

const std::vector<std::string>& Overlay::helpLines() {
  // At most 38 characters a line: the help fits the smallest window (320 wide, 8-dot glyphs).
  static const std::vector<std::string> lines = {
      "Keys of the player",
      "",
      "F1 or ?       show or hide this help",
      "F11           full screen; Alt+Enter",
      "              and a double click too",
      "F12           save the picture",
      "Volume keys   louder, softer, mute",
      "Mouse wheel   louder, softer",
      "Pause         pause; a key goes on",
      "Alt+Pause     hold all; again: go on",
      "Ctrl+Pause    Break: ends the show",
      "Other keys    end the show",
  };
  return lines;
}

}  // namespace intro::live
