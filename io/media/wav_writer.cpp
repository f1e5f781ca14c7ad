#include "media/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace intro::media {

namespace {

void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

constexpr int kHeaderBytes = 44;
// A RIFF file counts its size in 32 bits.
constexpr std::int64_t kMaxDataBytes = 0xFFFFFFFFll - (kHeaderBytes - 8);

}  // namespace

void toPcm16(std::span<const float> samples, std::vector<std::uint8_t>& out) {
  out.resize(2 * samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const float s = std::isnan(samples[i]) ? 0.0f : std::clamp(samples[i], -1.0f, 1.0f);
    const auto v = static_cast<std::int16_t>(std::lround(s * 32767.0f));
    put16(out.data() + 2 * i, static_cast<std::uint16_t>(v));
  }
}

WavWriter::WavWriter(std::FILE* out, int sampleRate_hz) : out_(out), sampleRate_hz_(sampleRate_hz) {
  header(0);
}

void WavWriter::header(std::uint32_t dataBytes) {
  std::uint8_t h[kHeaderBytes];
  std::copy_n("RIFF", 4, h);
  put32(h + 4, 36 + dataBytes);
  std::copy_n("WAVEfmt ", 8, h + 8);
  put32(h + 16, 16);  // format chunk size
  put16(h + 20, 1);   // PCM
  put16(h + 22, 1);   // mono
  put32(h + 24, static_cast<std::uint32_t>(sampleRate_hz_));
  put32(h + 28, static_cast<std::uint32_t>(sampleRate_hz_) * 2);  // bytes per second
  put16(h + 32, 2);                                               // bytes per frame
  put16(h + 34, 16);                                              // bits per sample
  std::copy_n("data", 4, h + 36);
  put32(h + 40, dataBytes);
  if (std::fwrite(h, 1, sizeof h, out_) != sizeof h) ok_ = false;
}

void WavWriter::append(std::span<const float> samples) {
  // Past what a RIFF file can count, samples are dropped (over six hours at 48 kHz).
  const std::int64_t room = kMaxDataBytes / 2 - samples_;
  const std::size_t n = static_cast<std::size_t>(std::clamp<std::int64_t>(
      static_cast<std::int64_t>(samples.size()), 0, std::max<std::int64_t>(room, 0)));
  std::vector<std::uint8_t> bytes;
  toPcm16(samples.first(n), bytes);
  if (ok_ && std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) ok_ = false;
  samples_ += static_cast<std::int64_t>(n);
}

bool WavWriter::finish() {
  if (std::fseek(out_, 0, SEEK_SET) != 0) return false;
  header(static_cast<std::uint32_t>(2 * samples_));
  if (std::fflush(out_) != 0) ok_ = false;
  return ok_;
}

}  // namespace intro::media
