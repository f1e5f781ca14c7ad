// A group of output files that land in one folder together or not at all (the files of
// `intro extract`, a numbered series of PNG snapshots). They are written into a hidden staging
// folder, flushed to the disk together, and moved into place by name at the end; on a failure or an
// interruption (interrupts.h) the staging folder is removed and nothing new is left behind. Each
// file replaces only the entry of its own name, never writing through a symbolic link, and only
// with force.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/early_flush.h"
#include "files/interrupts.h"

namespace intro::files {

class OutputFolder {
 public:
  OutputFolder() = default;
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;
  ~OutputFolder();

  // Files for folder, which exists, or which is made when create is true: the folders above it
  // that are missing at once (they go again on a failure), the folder itself at commit. Returns
  // an empty string or what went wrong.
  std::string open(const std::string& folder, bool force, bool create);
  // Where the staged files are, for reading them back before commit.
  const std::string& stagingPath() const { return staging_; }
  // Writes one file of the group (a bare name, no folder); safe from several threads at once.
  std::string add(const std::string& name, std::span<const std::uint8_t> bytes);
  // The same, the file's bytes given in pieces that follow each other.
  std::string add(const std::string& name, std::span<const std::span<const std::uint8_t>> pieces);
  // What a command says of its files once they are certain to land (its list of them), given
  // their names in the order they were added. An empty string, or what went wrong (standard
  // output could not be written): then nothing lands, so that a command succeeds exactly when its
  // files are in place.
  using Announcement = std::function<std::string(const std::vector<std::string>& names)>;
  // Flushes the staged files to the disk, announces them and moves them into place. An existing
  // file of the same name is replaced only with force; a folder of that name or an input of this
  // command never.
  std::string commit(const Announcement& announce = {});
  // Removes the staging folder and everything in it, and the folders that open made.
  void discard();

 private:
  // Makes path and the missing folders above it, noting the outermost in madeAbove_.
  std::string makeFolders(const std::string& path);
  // Why a staged file may not land on its name in an existing folder, or an empty string.
  std::string landingProblem() const;

  std::string folder_, staging_;
  bool force_ = false;
  bool createFolder_ = false;  // the staging folder becomes the folder itself
  std::string madeAbove_;      // the outermost of the missing folders above it that open made
  std::mutex mutex_;
  std::vector<std::string> names_;
  std::optional<InterruptGuard> guard_;
  EarlyFlush earlyFlush_;
};

}  // namespace intro::files
