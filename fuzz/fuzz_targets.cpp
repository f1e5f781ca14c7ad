#include "fuzz/fuzz_targets.h"

#include <algorithm>
#include <array>

namespace intro::fuzz {

namespace {

constexpr std::array<FuzzTarget, 4> kTargets = {{
    {"whole_payload", fuzzWholePayload},
    {"script", fuzzScript},
    {"payload_file", fuzzPayloadFile},
    {"tool_inputs", fuzzToolInputs},
}};

}  // namespace

std::span<const FuzzTarget> fuzzTargets() { return kTargets; }

const FuzzTarget* findFuzzTarget(std::string_view name) {
  const auto it = std::find_if(kTargets.begin(), kTargets.end(),
                               [name](const FuzzTarget& t) { return name == t.name; });
  return it == kTargets.end() ? nullptr : &*it;
}

}  // namespace intro::fuzz
