// `--watch`: notices when a file a show description names (or the description itself) has been
// saved again, and builds the show anew from it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "description/show_lint.h"

namespace intro::description {

class DescriptionWatch {
 public:
  // files: the description and the files it named when it was built last (BuildSources::files).
  DescriptionWatch(std::filesystem::path description, std::vector<std::filesystem::path> files);

  // True once a watched file has changed (written, replaced, made, removed or given other
  // permissions) since the last build and has then stayed as it is between two calls, so that a
  // save in progress is not built half-written. Cheap: one status query a file.
  bool changed();

  // The watched files that changed since the last build, in the order they are watched: what
  // the author saved, once changed() is true.
  std::vector<std::filesystem::path> savedFiles() const;

  // Builds and checks the description again. The files it names from now on are watched; the
  // result has the show when it builds (with what `check` says of it, errors included).
  LintResult rebuild();
  // A file changed while the last rebuild read them: its result is already out of date, and
  // changed() says so again once the files stand still.
  bool overtaken() const { return overtaken_; }

 private:
  // A file's state as far as a build could see it: also its permissions, its owner and which
  // file the name stands for, whose change moves the status time (a chmod that makes a file
  // readable again is a change to build from).
  struct Stamp {
    bool exists = false;
    std::int64_t written_ns = 0, statusChanged_ns = 0;
    std::uintmax_t size = 0, file = 0;
    unsigned mode = 0;
    bool operator==(const Stamp&) const = default;
  };
  std::vector<Stamp> stamps() const;

  std::filesystem::path description_;
  std::vector<std::filesystem::path> files_;
  std::vector<Stamp> built_, lastSeen_;
  bool overtaken_ = false;
};

}  // namespace intro::description
