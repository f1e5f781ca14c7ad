#include "builtin_show/builtin_show.h"

#include <algorithm>
#include <cstdint>

namespace intro::builtin_show {

// The payload made at build time from the show's sources (show.txt, script.txt, tune.mml and the
// drawn picture), or the prebuilt file a cross build names (embed_show.cmake writes it).
extern const std::uint8_t kBuiltinShowBytes[payload::kPayloadSize];

const payload::PayloadImage& builtinShow() {
  static const payload::PayloadImage image = [] {
    payload::PayloadImage p;
    std::copy(kBuiltinShowBytes, kBuiltinShowBytes + payload::kPayloadSize, p.bytes.begin());
    return p;
  }();
  return image;
}

}  // namespace intro::builtin_show
