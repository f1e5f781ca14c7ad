// Keeps the libraries under SDL (ALSA, Wayland, X11) from writing their own diagnostics to
// standard error while a device is opened: the player reports what went wrong in one line of its
// own. Used only on the main thread, around calls that open devices.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace intro::live {

class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(nullptr);  // every stream, standard error's among them
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    std::fflush(nullptr);  // every stream, standard error's among them
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace intro::live
