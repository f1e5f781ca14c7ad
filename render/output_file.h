// An output file that appears whole or not at all: bytes go to a temporary file beside the target,
// which is renamed onto it at the end. An existing target is replaced only when asked to.
#pragma once

#include <cstdio>
#include <string>

namespace intro::render {

// What stands in the way of writing path, or an empty string: an existing file (without force),
// a directory, a folder that does not exist.
std::string outputProblem(const std::string& path, bool force);

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~OutputFile();

  // Creates the temporary file beside path. Returns an empty string or what went wrong.
  std::string open(const std::string& path, bool force);
  std::FILE* file() const { return file_; }
  const std::string& tempPath() const { return tempPath_; }
  // Closes the file (if still open) and renames it onto the target.
  std::string commit();
  // Closes and removes the temporary file.
  void discard();

 private:
  std::string path_, tempPath_;
  std::FILE* file_ = nullptr;
  bool force_ = false;
  bool committed_ = false;
};

}  // namespace intro::render
