// What this build of the program is: its version, the commit it was built from, its build type,
// and which parts it was built with. The values are written at build time (cli/build_info.cmake).
#pragma once

namespace intro::cli {

struct BuildInfo {
  const char* version;    // "0.1"
  const char* commit;     // "3f2a1c9d0b7e", "+" when the sources differed from it; or "unknown"
  const char* buildType;  // "RelWithDebInfo", ...
  bool liveWindow;        // built with SDL2
};

const BuildInfo& buildInfo();

}  // namespace intro::cli
