#include "render/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "files/printable.h"

extern char** environ;

namespace intro::render {

std::optional<std::string> findProgram(const std::string& name) {
  auto runnable = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
  };
  if (name.find('/') != std::string::npos)
    return runnable(name) ? std::optional(name) : std::nullopt;
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;  // an empty entry would mean the current folder: not searched
    const std::string candidate = dir + "/" + name;
    if (runnable(candidate)) return candidate;
  }
  return std::nullopt;
}

ChildProcess::~ChildProcess() {
  kill();
  if (errors_ >= 0) ::close(errors_);
}

std::string ChildProcess::start(const std::string& program, const std::vector<std::string>& args) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    return std::string("cannot make a pipe: ") + std::strerror(errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // Where no file in memory can be made, the child's messages go to our standard error.
  if (errors_ < 0) errors_ = ::memfd_create("child-errors", MFD_CLOEXEC);
  if (errors_ >= 0) posix_spawn_file_actions_adddup2(&actions, errors_, STDERR_FILENO);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    pid_ = -1;
    return program + ": cannot be started (" + std::strerror(rc) + ")";
  }
  input_ = fds[1];
  // A larger pipe (where the system allows it) takes a whole frame at a time.
  (void)::fcntl(input_, F_SETPIPE_SZ, 1 << 20);
  return {};
}

bool ChildProcess::write(const void* data, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (n > 0) {
    const ssize_t w = ::write(input_, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

int ChildProcess::finish() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  if (pid_ < 0) return -1;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ChildProcess::failure(const std::string& what, int status) const {
  std::string message =
      what + " (" +
      (status < 0 ? std::string("ended by a signal") : "exit status " + std::to_string(status)) +
      ")";
  char text[512];
  const ssize_t n = errors_ >= 0 ? ::pread(errors_, text, sizeof text, 0) : 0;
  if (n > 0) {
    std::string_view line(text, static_cast<std::size_t>(n));
    line = line.substr(0, line.find('\n'));
    if (!line.empty()) message += ": " + files::printable(line);
  }
  return message;
}

void ChildProcess::kill() {
  if (pid_ > 0) ::kill(pid_, SIGTERM);
  finish();
}

}  // namespace intro::render
