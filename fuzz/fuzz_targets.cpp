#include "fuzz/fuzz_targets.h"

#include <algorithm>
#include <array>

namespace intro::fuzz {

namespace {

constexpr std::array<FuzzTarget, 12> kTargets = {{
    {"whole_payload", fuzzWholePayload},
    {"script", fuzzScript},
    {"payload_file", fuzzPayloadFile},
    {"show_description", fuzzShowDescription},
    {"script_text", fuzzScriptText},
    {"script_bytes", fuzzScriptBytes},
    {"tune_text", fuzzTuneText},
    {"note_bytes", fuzzNoteBytes},
    {"picture_png", fuzzPicturePng},
    {"script_reading", fuzzScriptReading},
    {"extract_build", fuzzExtractAndBuild},
    {"gif_file", fuzzGifFile},
}};

}  // namespace

std::span<const FuzzTarget> fuzzTargets() { return kTargets; }

const FuzzTarget* findFuzzTarget(std::string_view name) {
  const auto it = std::find_if(kTargets.begin(), kTargets.end(),
                               [name](const FuzzTarget& t) { return name == t.name; });
  return it == kTargets.end() ? nullptr : &*it;
}

}  // namespace intro::fuzz
