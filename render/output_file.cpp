/*
 * Guards a render's output: checks the target, writes to a temporary file in the same folder, and
 * gives the result its real name last. Callers open first, write through the stdio stream, then
 * commit. Until a commit succeeds the destructor discards the temporary file, so an early return
 * needs no cleanup. Errors come back as text, empty meaning success.
 */
#include "render/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace intro::render {

namespace fs = std::filesystem;

namespace {

std::string errnoText() { return std::strerror(errno); }

}  // namespace

std::string outputProblem(const std::string& path, bool force) {
  std::error_code ec;
  const fs::path p(path);
  if (path.empty()) return "no output file given";
  if (fs::is_directory(p, ec)) return path + ": is a directory";
  if (fs::exists(p, ec) && !force) return path + ": already exists (--force replaces it)";
  // A bare name such as out.gif has an empty parent path, so the current folder is checked
  // instead.
  const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  if (!fs::is_directory(dir, ec))
    return path + ": cannot be written (no folder " + dir.string() + ")";
  return {};
}

OutputFile::~OutputFile() {
  if (!committed_) discard();
}

std::string OutputFile::open(const std::string& path, bool force) {
  if (auto problem = outputProblem(path, force); !problem.empty()) return problem;
  path_ = path;
  force_ = force;
  // A hidden name in the same folder, so the final rename never crosses file systems.
  static std::atomic<int> serial{0};
  const fs::path p(path);
  // Process id and serial keep simultaneous outputs apart: a/out.gif in process 123 first gives
  // a/.out.gif.part-123-0.
  const std::string name = "." + p.filename().string() + ".part-" + std::to_string(getpid()) + "-" +
                           std::to_string(serial++);
  tempPath_ = (p.has_parent_path() ? p.parent_path() / name : fs::path(name)).string();
  // O_EXCL refuses a name that already exists instead of truncating that file; O_CLOEXEC keeps the
  // descriptor out of programs started later.
  const int fd = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    const std::string why = errnoText();
    // Nothing was created, so the path is forgotten and discard() cannot unlink somebody else's
    // file.
    tempPath_.clear();
    return path + ": cannot be written (" + why + ")";
  }
  file_ = fdopen(fd, "wb");
  if (!file_) {
    ::close(fd);
    discard();
    return path + ": cannot be written";
  }
  static constexpr std::size_t kBuffer = 1 << 20;
  // setvbuf must come before the first write to the stream.
  std::setvbuf(file_, nullptr, _IOFBF, kBuffer);
  return {};
}

std::string OutputFile::commit() {
  if (file_) {
    const bool failed = std::fflush(file_) != 0 || std::ferror(file_) != 0;
    const bool closeFailed = std::fclose(file_) != 0;
    // Cleared even when closing failed, since discard() would otherwise close the stream twice.
    file_ = nullptr;
    if (failed || closeFailed) return path_ + ": writing failed (" + errnoText() + ")";
  }
  std::error_code ec;
  // Checked again because rename silently replaces a file created since open().
  if (!force_ && fs::exists(path_, ec)) return path_ + ": appeared while rendering; not replaced";
  if (std::rename(tempPath_.c_str(), path_.c_str()) != 0)
    return path_ + ": cannot be written (" + errnoText() + ")";
  committed_ = true;
  return {};
}

void OutputFile::discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
}

}  // namespace intro::render
