#include "files/output_folder.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "files/input_file.h"
#include "files/output_file.h"
#include "files/printable.h"
#include "workers/worker_pool.h"

namespace intro::files {

namespace {

std::string inFolder(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

// Writes a new file from its pieces and closes it; 0 or an errno. It is flushed to the disk
// before commit moves it.
int writeNew(const std::string& path, std::span<const std::span<const std::uint8_t>> pieces) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int error = 0;
  std::vector<iovec> left;
  for (const auto piece : pieces)
    if (!piece.empty()) left.push_back({const_cast<std::uint8_t*>(piece.data()), piece.size()});
  std::size_t first = 0;  // of left, not yet written whole
  while (first < left.size()) {
    const int count = static_cast<int>(std::min<std::size_t>(left.size() - first, IOV_MAX));
    ssize_t n = ::writev(fd, &left[first], count);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    for (auto done = static_cast<std::size_t>(n); done > 0;) {  // past what was written
      iovec& piece = left[first];
      const std::size_t step = std::min(done, piece.iov_len);
      piece.iov_base = static_cast<std::uint8_t*>(piece.iov_base) + step;
      piece.iov_len -= step;
      done -= step;
      if (piece.iov_len == 0) ++first;
    }
  }
  if (::close(fd) != 0 && !error) error = errno;
  return error;
}

// Flushes the staged files to the disk: where the system can, in one sync of the file system they
// are on (a flush of each of thousands of files costs more than writing them); else each file's
// own. 0 or an errno.
int syncStaged(const std::string& staging, const std::vector<std::string>& names) {
#ifdef __linux__
  const int folder = ::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return errno;
  const int error = ::syncfs(folder) == 0 ? 0 : errno;
  ::close(folder);
  if (error != ENOSYS) return error;
#endif
  for (const std::string& name : names) {
    const int fd = ::open(inFolder(staging, name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    const int failed = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (failed != 0) return failed;
  }
  return 0;
}

// Moves each staged file onto its name in folder, on this thread and the worker pool's: replacing
// a file frees the old one's blocks, which the file system may wait for (on a disk mounted with
// `discard`, each file waits for the disk to trim its blocks: thousands of files replaced one
// after the other spend most of the time waiting). Stops at the first failure, and at a signal
// when no file is replaced (the files moved can then be taken away again).
// For each name: 0 when moved, an errno when it failed, -1 when not tried.
std::vector<int> moveAll(const std::string& staging, const std::string& folder,
                         const std::vector<std::string>& names, bool force) {
  constexpr std::size_t kNamesForAnotherMover = 64;  // a few files take one thread
  std::vector<int> results(names.size(), -1);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  auto move = [&] {
    for (std::size_t i = next++; i < names.size() && !failed && (force || !interrupted());
         i = next++) {
      results[i] =
          detail::renameOnto(inFolder(staging, names[i]), inFolder(folder, names[i]), force);
      if (results[i] != 0) failed = true;
    }
  };
  workers::WorkerPool& pool = workers::WorkerPool::shared();
  std::vector<workers::WorkerPool::Job<void>> movers;
  while (movers.size() < pool.threads() &&
         (movers.size() + 1) * kNamesForAnotherMover < names.size())
    movers.push_back(pool.submit(move));
  move();
  for (auto& mover : movers) mover.get();
  return results;
}

}  // namespace

OutputFolder::~OutputFolder() { discard(); }

std::string OutputFolder::makeFolders(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path top;
  for (fs::path p = path; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) top = p;
  if (!fs::create_directories(path, ec) && ec) {
    std::error_code ignored;
    if (!top.empty()) fs::remove_all(top, ignored);
    return printable(path) + ": cannot be made (" + ec.message() + ")";
  }
  madeAbove_ = top.string();
  return {};
}

std::string OutputFolder::open(const std::string& folder, bool force, bool create) {
  folder_ = folder;
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();  // "dir/" is dir
  force_ = force;
  const std::string name = printable(folder);
  // The interruption guard first: a signal from here on leaves nothing, the folders made too.
  guard_.emplace();
  if (interrupted()) {  // noted by a guard of the whole command
    guard_.reset();
    return kInterruptedMessage;
  }
  struct stat st {};
  std::string problem;
  if (::stat(folder_.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) problem = name + ": is not a directory";
    createFolder_ = false;
  } else if (create) {
    const std::string parent = folderOf(folder_);
    if (::stat(parent.c_str(), &st) != 0)
      problem = makeFolders(parent);
    else if (!S_ISDIR(st.st_mode))
      problem = name + ": cannot be made (" + printable(parent) + " is not a folder)";
    createFolder_ = true;
  } else {
    problem = name + ": no such directory";
  }
  const std::string staging = createFolder_
                                  ? detail::temporaryNameBeside(folder_)
                                  : detail::temporaryNameBeside(inFolder(folder_, "intro"));
  if (problem.empty() && ::mkdir(staging.c_str(), 0777) != 0)
    problem = name + ": cannot be written (" + std::strerror(errno) + ")";
  if (!problem.empty()) {
    discard();
    return problem;
  }
  staging_ = staging;
  earlyFlush_.start(staging_);
  return {};
}

std::string OutputFolder::add(const std::string& name, std::span<const std::uint8_t> bytes) {
  const std::span<const std::uint8_t> whole[] = {bytes};
  return add(name, whole);
}

std::string OutputFolder::add(const std::string& name,
                              std::span<const std::span<const std::uint8_t>> pieces) {
  const std::string target = printable(inFolder(folder_, name));
  if (interrupted()) return kInterruptedMessage;
  if (staging_.empty()) return target + ": cannot be written";
  {
    const std::lock_guard lock(mutex_);
    names_.push_back(name);
  }
  if (const int error = writeNew(inFolder(staging_, name), pieces); error != 0)
    return target + ": writing failed (" + std::strerror(error) + ")";
  std::size_t size = 0;
  for (const auto piece : pieces) size += piece.size();
  earlyFlush_.wrote(size);
  return {};
}

std::string OutputFolder::commit(const Announcement& announce) {
  if (staging_.empty()) return printable(folder_) + ": cannot be written";
  earlyFlush_.stop();
  const int syncError = interrupted() ? 0 : syncStaged(staging_, names_);
  if (syncError != 0 && !interrupted()) {
    discard();
    return printable(folder_) + ": writing failed (" + std::strerror(syncError) + ")";
  }
  if (auto problem = landingProblem(); !problem.empty()) {
    discard();
    return problem;
  }
  if (announce && !interrupted())
    if (auto e = announce(names_); !e.empty()) {
      discard();
      return e;
    }
  // The last look, after the flush: a signal that came until now leaves nothing.
  if (interrupted()) {
    discard();
    return kInterruptedMessage;
  }
  if (createFolder_) {
    if (const int error = detail::renameOnto(staging_, folder_, false); error != 0) {
      discard();
      if (error == EEXIST) return printable(folder_) + ": appeared while writing; not replaced";
      return printable(folder_) + ": cannot be made (" + std::strerror(error) + ")";
    }
    staging_.clear();
    madeAbove_.clear();
    detail::syncFolder(folderOf(folder_));
    guard_.reset();
    return {};
  }
  const std::vector<int> results = moveAll(staging_, folder_, names_, force_);
  const auto failure = std::find_if(results.begin(), results.end(), [](int r) { return r > 0; });
  const bool stopped = std::find(results.begin(), results.end(), -1) != results.end();
  if (failure != results.end() || stopped) {
    // Without force the files moved were new: take them away again.
    if (!force_)
      for (std::size_t i = 0; i < results.size(); ++i)
        if (results[i] == 0) ::unlink(inFolder(folder_, names_[i]).c_str());
    discard();
    if (failure == results.end()) return kInterruptedMessage;
    const std::string target =
        printable(inFolder(folder_, names_[static_cast<std::size_t>(failure - results.begin())]));
    if (*failure == EEXIST) return target + ": appeared while writing; not replaced";
    return target + ": cannot be written (" + std::strerror(*failure) + ")";
  }
  ::rmdir(staging_.c_str());
  staging_.clear();
  madeAbove_.clear();
  detail::syncFolder(folder_);
  guard_.reset();
  return {};
}

std::string OutputFolder::landingProblem() const {
  // Into a folder that exists, every name is checked before any file moves, so that a refusal
  // leaves the folder as it was.
  if (createFolder_) return {};
  for (const std::string& name : names_) {
    const std::string target = inFolder(folder_, name);
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) continue;
    std::string problem;
    if (S_ISDIR(st.st_mode))
      problem = ": is a directory";
    else if (isInput(target))
      problem = ": is one of this command's own inputs; name another folder";
    else if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
      problem = ": is not a regular file (a pipe, a device or a socket is never replaced)";
    else if (!force_)
      problem = ": already exists (--force replaces it)";
    if (!problem.empty()) return printable(target) + problem;
  }
  return {};
}

void OutputFolder::discard() {
  earlyFlush_.stop();
  std::error_code ignored;
  if (!staging_.empty()) {
    std::filesystem::remove_all(staging_, ignored);
    staging_.clear();
  }
  // The folders made above it, from the innermost out, as long as nothing else came into them.
  for (std::filesystem::path p = folderOf(folder_);
       !madeAbove_.empty() && ::rmdir(p.c_str()) == 0 && p != madeAbove_; p = p.parent_path()) {
  }
  madeAbove_.clear();
  guard_.reset();
}

}  // namespace intro::files
