// libFuzzer's entry for one target (named by INTRO_FUZZ_TARGET at build time): a failed
// expectation aborts, so libFuzzer keeps the input as a crash.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const intro::fuzz::FuzzTarget* const target =
      intro::fuzz::findFuzzTarget(INTRO_FUZZ_TARGET);
  if (target == nullptr) std::abort();
  const intro::fuzz::Finding finding = target->entry({data, size});
  if (!finding.empty()) {
    std::fprintf(stderr, "fuzz_%s: %s\n", target->name, finding.c_str());
    std::abort();
  }
  return 0;
}
