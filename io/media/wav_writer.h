// A WAV file of 16-bit mono PCM, written as samples come; the sizes in the header are filled in
// at the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

namespace intro::media {

// Samples from -1 to 1 (values beyond are clipped) as 16-bit little-endian PCM, as a WAV file
// holds them: 2 bytes each, put in out (resized).
void toPcm16(std::span<const float> samples, std::vector<std::uint8_t>& out);

class WavWriter {
 public:
  WavWriter(std::FILE* out, int sampleRate_hz);
  // Samples from -1 to 1 (values beyond are clipped), rounded to 16 bits.
  void append(std::span<const float> samples);
  // Completes the header. Returns false when any write failed.
  bool finish();
  std::int64_t samplesWritten() const { return samples_; }

 private:
  void header(std::uint32_t dataBytes);
  std::FILE* out_;
  int sampleRate_hz_;
  std::int64_t samples_ = 0;
  bool ok_ = true;
};

}  // namespace intro::media
