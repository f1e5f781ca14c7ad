#include "headless/headless_host.h"

#include <cinttypes>
#include <utility>

namespace intro::headless {

namespace {

std::int64_t micros(hw::Nanos t) { return t / hw::kNanosPerMicro; }

}  // namespace

void HeadlessHost::refreshEnded(const hw::RefreshView& v) {
  const bool text = v.mode == hw::VideoMode::Text;
  const media::RefreshSums sums = sums_.of(v);
  std::fprintf(trace_,
               "{\"type\":\"refresh\",\"n\":%" PRId64 ",\"t_us\":%" PRId64
               ",\"mode\":\"%s\",\"blank\":%s,\"frame_crc32\":\"%08x\",\"dac_crc32\":\"%08x\"}\n",
               v.n, micros(v.end_ns), text ? "text" : "graphics", v.blank ? "true" : "false",
               sums.picture, sums.dac);
}

void HeadlessHost::speakerChanged(hw::Nanos t_ns, bool on, std::uint16_t divisor) {
  if (trace_)
    std::fprintf(trace_, "{\"type\":\"speaker\",\"t_us\":%" PRId64 ",\"on\":%s,\"divisor\":%u}\n",
                 micros(t_ns), on ? "true" : "false", divisor);
}

void HeadlessHost::clockReached(hw::Nanos t_ns) {
  if (!trace_ || holds_.empty()) return;
  const contract::PlayerHold* hold = holds_.beginningAt(hw::refreshAt(t_ns));
  if (!hold) return;
  // Both at the virtual time the player stands at; output_us is the time on the output's
  // timeline (the show's time plus the time held before).
  for (const auto& [event, output_ns] :
       {std::pair{"held", hold->outputStart_ns()}, std::pair{"released", hold->outputEnd_ns()}})
    std::fprintf(trace_,
                 "{\"type\":\"hold\",\"t_us\":%" PRId64 ",\"event\":\"%s\",\"output_us\":%" PRId64
                 "}\n",
                 micros(t_ns), event, micros(output_ns));
}

void HeadlessHost::keyEvent(hw::Nanos t_ns, hw::KeyEvent e) {
  if (trace_)
    std::fprintf(trace_, "{\"type\":\"key\",\"t_us\":%" PRId64 ",\"event\":\"%s\"}\n", micros(t_ns),
                 e == hw::KeyEvent::Arrived ? "arrived" : "read");
}

void HeadlessHost::pauseChanged(hw::Nanos t_ns, bool paused) {
  if (trace_)
    std::fprintf(trace_, "{\"type\":\"pause\",\"t_us\":%" PRId64 ",\"event\":\"%s\"}\n",
                 micros(t_ns), paused ? "paused" : "resumed");
}

void HeadlessHost::programExited(hw::Nanos t_ns, int code) {
  if (trace_)
    std::fprintf(trace_, "{\"type\":\"exit\",\"t_us\":%" PRId64 ",\"code\":%d}\n", micros(t_ns),
                 code);
}

}  // namespace intro::headless
