#include "builtin_show/builtin_show.h"

#include <algorithm>
#include <cstdint>

namespace intro {

namespace show {
// The payload made at build time from the show's sources (show.txt, script.txt, tune.mml and the
// drawn picture), or the prebuilt file a cross build names.
extern const std::uint8_t kBuiltinShowBytes[kPayloadSize];
}  // namespace show

const PayloadImage& builtinShow() {
  static const PayloadImage image = [] {
    PayloadImage p;
    std::copy(show::kBuiltinShowBytes, show::kBuiltinShowBytes + kPayloadSize, p.bytes.begin());
    return p;
  }();
  return image;
}

}  // namespace intro
