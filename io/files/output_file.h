// An output file that appears whole or not at all: its bytes go to a temporary file in the
// target's folder, which is flushed to the disk and renamed onto the target at the end. Nothing
// is ever written through a symbolic link, an existing file is replaced only when asked to, and
// a file that the command reads is never replaced. On a failure, or when the command is
// interrupted (interrupts.h), the temporary file is removed: nothing new is left behind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "files/interrupts.h"

namespace intro::files {

// What stands in the way of writing path, as one line that names it, or an empty string: a
// folder or a special file there, an input of this command, an existing file or symbolic link
// (unless force), a missing folder. A pipe or a terminal, such as /dev/stdout, is no obstacle:
// it is written to as a stream.
std::string outputProblem(const std::string& path, bool force);

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~OutputFile();

  // Checks the target (outputProblem) and creates the temporary file beside it. Returns an empty
  // string or what went wrong.
  std::string open(const std::string& path, bool force);
  std::FILE* file() const { return file_; }
  // Empty for a stream.
  const std::string& tempPath() const { return tempPath_; }
  // A pipe or a terminal (also through a link, like /dev/stdout) is written to directly.
  bool isStream() const { return stream_; }
  // Closes the file (if still open), flushes it to the disk and renames it onto the target. An
  // existing target that appeared meanwhile is not replaced without force.
  std::string commit();
  // Closes and removes the temporary file.
  void discard();

 private:
  std::string path_, tempPath_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;  // file_'s, which the C library would make 4 KB itself
  bool force_ = false;
  bool committed_ = false;
  bool stream_ = false;
  std::optional<InterruptGuard> guard_;

  std::string openStream();
};

// A whole file at once through an OutputFile. Returns an empty string or what went wrong.
std::string writeFile(const std::string& path, std::span<const std::uint8_t> bytes, bool force);

// The message of a command that was interrupted while writing.
inline constexpr const char* kInterruptedMessage = "interrupted; nothing was written";

namespace detail {
// Shared with OutputFolder: a unique hidden name for a temporary file or folder beside target.
std::string temporaryNameBeside(const std::string& target);
// Renames from onto to; without replace an existing `to` is left alone (EEXIST). 0 or an errno.
int renameOnto(const std::string& from, const std::string& to, bool replace);
// Flushes a folder's names to the disk; best effort.
void syncFolder(const std::string& folder);
}  // namespace detail

// The folder a path is in ("." for a bare name).
std::string folderOf(const std::string& path);

}  // namespace intro::files
