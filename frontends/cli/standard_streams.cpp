#include "cli/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "cli/run_options.h"
#include "files/printable.h"

namespace intro::cli {

namespace {

int gStandardErrorFailure = 0;         // the errno of the first failed message, or 0
bool gStandardOutputReported = false;  // a command said that standard output failed

// Where text may be cut to at most `limit` bytes: not inside a UTF-8 character nor inside a
// \xHH that printable() wrote.
std::size_t cutPoint(const std::string& text, std::size_t limit) {
  std::size_t at = limit;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  for (std::size_t back = 1; back <= 3 && back <= at; ++back)
    if (text.compare(at - back, 2, "\\x") == 0) return at - back;
  return at;
}

}  // namespace

void openStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: this one, as the ones below it are open.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

void writeMessage(std::string_view line) {
  static constexpr std::string_view kCut = "...";
  std::string text = files::printable(line);
  if (text.size() + 1 > kMaxMessageBytes)
    text = text.substr(0, cutPoint(text, kMaxMessageBytes - 1 - kCut.size())) + std::string(kCut);
  text += '\n';
  std::cerr.flush();
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (gStandardErrorFailure == 0) gStandardErrorFailure = n < 0 ? errno : EIO;
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

bool standardErrorFailed() { return gStandardErrorFailure != 0; }

std::string flushStandardOutput() {
  errno = 0;
  std::cout.flush();
  const bool failed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  const int error = errno;
  if (!failed) return {};
  gStandardOutputReported = true;
  return std::string("standard output: writing failed") +
         (error ? std::string(" (") + std::strerror(error) + ")" : "");
}

int finishStandardStreams(int exitCode) {
  const bool reported = gStandardOutputReported;
  const std::string outputFailure = flushStandardOutput();
  if (!outputFailure.empty() && !reported) writeMessage("intro: " + outputFailure);
  if (outputFailure.empty() && gStandardErrorFailure == 0) return exitCode;
  return exitCode == kExitOk || exitCode == kExitFindings ? kExitBadInput : exitCode;
}

}  // namespace intro::cli
