#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "files/input_file.h"
#include "files/printable.h"

namespace intro::files {

namespace fs = std::filesystem;

std::string folderOf(const std::string& path) {
  const fs::path p(path);
  return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

namespace detail {

std::string temporaryNameBeside(const std::string& target) {
  static std::atomic<int> serial{0};
  fs::path p(target);
  // "dir/" names the folder dir itself.
  if (!p.has_filename()) p = p.parent_path();
  const std::string name = "." + p.filename().string() + ".part-" + std::to_string(getpid()) + "-" +
                           std::to_string(serial++);
  return (p.has_parent_path() ? p.parent_path() / name : fs::path(name)).string();
}

int renameOnto(const std::string& from, const std::string& to, bool replace) {
  if (replace) return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // A file system without the exclusive rename: a new link fails when the name exists.
  struct stat st {};
  if (::lstat(from.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace detail

namespace {

// /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N: the program's own open file N, written
// where it stands (whatever it is: the shell opened it), or -1.
int descriptorNamed(const std::string& path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::string_view p(prefix);
    if (path.size() > p.size() && path.compare(0, p.size(), p) == 0 &&
        path.find_first_not_of("0123456789", p.size()) == std::string::npos &&
        path.size() - p.size() < 6)
      return std::stoi(path.substr(p.size()));
  }
  return -1;
}

// A pipe or a terminal, or one of the program's own open files, is written to as it stands: it
// holds no file to replace.
bool namesStream(const std::string& path) {
  if (descriptorNamed(path) >= 0) return true;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
}

}  // namespace

std::string outputProblem(const std::string& path, bool force) {
  if (path.empty()) return "no output file given";
  const std::string name = printable(path);
  if (namesStream(path)) return {};
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return name + ": is a directory";
    if (isInput(path)) return name + ": is one of this command's own inputs; name another file";
    if (S_ISLNK(st.st_mode)) {
      if (!force)
        return name +
               ": is a symbolic link, which is never written through (--force replaces "
               "the link itself)";
    } else if (!S_ISREG(st.st_mode)) {
      return name + ": is not a regular file, a pipe or a terminal";
    } else if (!force) {
      return name + ": already exists (--force replaces it)";
    }
  }
  const std::string folder = folderOf(path);
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return name + ": cannot be written (no folder " + printable(folder) + ")";
  return {};
}

OutputFile::~OutputFile() {
  if (!committed_) discard();
}

std::string OutputFile::open(const std::string& path, bool force) {
  if (auto problem = outputProblem(path, force); !problem.empty()) return problem;
  path_ = path;
  force_ = force;
  guard_.emplace();
  if (interrupted()) {  // noted by a guard of the whole command
    guard_.reset();
    return kInterruptedMessage;
  }
  if (namesStream(path)) return openStream();
  // In the same folder, so that the final rename never crosses file systems.
  tempPath_ = detail::temporaryNameBeside(path);
  const int fd =
      ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    tempPath_.clear();
    return printable(path) + ": cannot be written (" + std::strerror(error) + ")";
  }
  file_ = fdopen(fd, "wb");
  if (!file_) {
    ::close(fd);
    discard();
    return printable(path) + ": cannot be written";
  }
  // A buffer of its own: given none, the C library keeps to one of the file system's block size
  // whatever size is asked for.
  static constexpr std::size_t kBuffer = 1 << 20;
  buffer_.reset(new char[kBuffer]);  // left unset: the stream writes before it reads
  std::setvbuf(file_, buffer_.get(), _IOFBF, kBuffer);
  return {};
}

std::string OutputFile::openStream() {
  // Without a reader a pipe would block the open: refused instead.
  const int own = descriptorNamed(path_);
  const int fd = own >= 0 ? ::fcntl(own, F_DUPFD_CLOEXEC, 3)
                          : ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    guard_.reset();
    return printable(path_) + ": cannot be written (" +
           (error == ENXIO ? std::string("a pipe that nothing reads") : std::strerror(error)) + ")";
  }
  if (own < 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file_ = fdopen(fd, "wb");
  if (!file_) {
    ::close(fd);
    guard_.reset();
    return printable(path_) + ": cannot be written";
  }
  stream_ = true;
  return {};
}

std::string OutputFile::commit() {
  if (stream_) {  // nothing to rename: what was written has gone
    const bool failed = std::fflush(file_) != 0 || std::ferror(file_) != 0;
    const int error = errno;
    std::fclose(file_);
    file_ = nullptr;
    committed_ = true;
    guard_.reset();
    if (failed) return printable(path_) + ": writing failed (" + std::strerror(error) + ")";
    return {};
  }
  if (file_) {
    int error = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_) != 0) error = errno ? errno : EIO;
    if (!error && ::fsync(fileno(file_)) != 0) error = errno;
    if (std::fclose(file_) != 0 && !error) error = errno;
    file_ = nullptr;
    if (error && !interrupted()) {
      discard();
      return printable(path_) + ": writing failed (" + std::strerror(error) + ")";
    }
  }
  // The last look, after the flush: a signal that came until now leaves nothing.
  if (interrupted()) {
    discard();
    return kInterruptedMessage;
  }
  if (isInput(path_)) {
    discard();
    return printable(path_) + ": is one of this command's own inputs; name another file";
  }
  if (const int error = detail::renameOnto(tempPath_, path_, force_); error != 0) {
    discard();
    if (error == EEXIST) return printable(path_) + ": appeared while writing; not replaced";
    return printable(path_) + ": cannot be written (" + std::strerror(error) + ")";
  }
  committed_ = true;
  detail::syncFolder(folderOf(path_));
  guard_.reset();
  return {};
}

void OutputFile::discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
  guard_.reset();
}

std::string writeFile(const std::string& path, std::span<const std::uint8_t> bytes, bool force) {
  OutputFile out;
  if (auto error = out.open(path, force); !error.empty()) return error;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size())
    return printable(path) + ": writing failed (" + std::strerror(errno) + ")";
  return out.commit();
}

}  // namespace intro::files
