#include "show/builtin_show.h"

#include "payload/payload_builder.h"

namespace intro {

// Until the built-in show is made from its sources: the test pattern with a short script.
const PayloadImage& builtinShow() {
  static const PayloadImage image = [] {
    PayloadImage p = makeTestPatternPayload();
    setEffects(p, 1, 9, 10);
    setScript(p, "[Ti 1,112]intro -- a show player  [END]");
    return p;
  }();
  return image;
}

}  // namespace intro
