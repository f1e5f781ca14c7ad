// The window's sound level as the volume keys and the mouse wheel set it: steps of 5 percent,
// 0 to 100; muting keeps the volume for when the sound comes back, and a volume key brings it
// back. Each change gives the line the overlay shows. No SDL here.
#pragma once

#include <algorithm>
#include <string>

namespace intro::live {

struct SoundLevel {
  int volume_percent = 50;
  bool muted = false;
  bool operator==(const SoundLevel&) const = default;
};

class VolumeControl {
 public:
  static constexpr int kStep_percent = 5;

  explicit VolumeControl(SoundLevel start) : level_(start) {
    level_.volume_percent = std::clamp(level_.volume_percent, 0, 100);
  }

  // steps > 0 louder, < 0 softer; returns the overlay's line.
  std::string step(int steps) {
    level_.muted = false;
    level_.volume_percent = std::clamp(level_.volume_percent + steps * kStep_percent, 0, 100);
    return line();
  }
  std::string toggleMute() {
    level_.muted = !level_.muted;
    return line();
  }

  SoundLevel level() const { return level_; }
  // What the sound is multiplied by.
  double gain() const { return level_.muted ? 0.0 : level_.volume_percent / 100.0; }
  std::string line() const {
    const std::string volume = "Volume " + std::to_string(level_.volume_percent) + " %";
    return level_.muted ? "Sound off (" + volume + ")" : volume;
  }

 private:
  SoundLevel level_;
};

}  // namespace intro::live
