#include "files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

namespace intro::files {

namespace {

// The files read so far, by device and inode.
std::mutex gInputsMutex;
std::vector<std::pair<dev_t, ino_t>> gInputs;

void noteInput(const struct stat& st) {
  const std::lock_guard lock(gInputsMutex);
  gInputs.emplace_back(st.st_dev, st.st_ino);
}

std::string why(const char* what, int error) {
  return std::string(what) + " (" + std::strerror(error) + ")";
}

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::variant<std::vector<std::uint8_t>, ReadError> readFile(const std::string& path,
                                                            std::uint64_t maxBytes, ReadFor use) {
  // O_NONBLOCK: opening a pipe without a writer, or a terminal, returns at once.
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return ReadError{"no such file"};
    return ReadError{why("cannot be opened", error)};
  }
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return ReadError{why("cannot be read", errno)};
  if (S_ISDIR(st.st_mode)) return ReadError{"is a directory, not a file"};
  if (!S_ISREG(st.st_mode))
    return ReadError{"is not a regular file (a pipe, a device or a socket is not read)"};
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > maxBytes) return ReadError{"is too large", true, size};
  if (use == ReadFor::Input) noteInput(st);

  // st_size is only a hint (files under /proc say 0): read until the end, but never more than
  // one byte past the limit.
  std::vector<std::uint8_t> bytes;
  std::uint64_t want = std::min<std::uint64_t>(size, maxBytes) + 1;
  bytes.resize(static_cast<std::size_t>(want));
  std::uint64_t have = 0;
  for (;;) {
    if (have == bytes.size()) {
      if (have > maxBytes) return ReadError{"is too large", true, have};
      want = std::min<std::uint64_t>(std::max<std::uint64_t>(have * 2, 65536), maxBytes + 1);
      bytes.resize(static_cast<std::size_t>(want));
    }
    const ssize_t got =
        ::read(file.fd, bytes.data() + have, static_cast<std::size_t>(bytes.size() - have));
    if (got < 0) {
      if (errno == EINTR) continue;
      return ReadError{why("cannot be read", errno)};
    }
    if (got == 0) break;
    have += static_cast<std::uint64_t>(got);
  }
  if (have > maxBytes) return ReadError{"is too large", true, have};
  bytes.resize(static_cast<std::size_t>(have));
  return bytes;
}

bool isInput(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  const std::lock_guard lock(gInputsMutex);
  return std::find(gInputs.begin(), gInputs.end(), std::pair{st.st_dev, st.st_ino}) !=
         gInputs.end();
}

void forgetInputs() {
  const std::lock_guard lock(gInputsMutex);
  gInputs.clear();
}

}  // namespace intro::files
