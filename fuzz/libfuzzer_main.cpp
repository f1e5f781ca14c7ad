// libFuzzer's entry for one target, whose entry function INTRO_FUZZ_ENTRY names at build time: a
// failed expectation aborts, so libFuzzer keeps the input as a crash.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const intro::fuzz::Finding finding = intro::fuzz::INTRO_FUZZ_ENTRY({data, size});
  if (!finding.empty()) {
    std::fprintf(stderr, "finding: %s\n", finding.c_str());
    std::abort();
  }
  return 0;
}
