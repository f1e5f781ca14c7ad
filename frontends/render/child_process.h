// A program such as ffmpeg as a child process: started without a shell, its arguments a list,
// data written to its standard input through a pipe, what it says on its standard error kept
// (several run at once: their messages would interleave, and a failure is told in one line).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace intro::render {

// The executable of that name found along PATH (a name with a slash is taken as it is).
std::optional<std::string> findProgram(const std::string& name);

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Ends the child if it still runs.
  ~ChildProcess();

  // Starts program with args (args[0] is its name); its standard output goes to /dev/null, its
  // standard error to a file in memory. Returns an empty string or what went wrong.
  std::string start(const std::string& program, const std::vector<std::string>& args);
  // Writes all bytes to the child's standard input; false when it no longer reads.
  bool write(const void* data, std::size_t n);
  // Closes its input and waits for it. Returns its exit status (-1 if it died by a signal).
  int finish();
  // Stops the child at once and waits for it.
  void kill();
  // what, its exit status and the first line it wrote to its standard error (made printable):
  // "ffmpeg failed (exit status 1): Error opening ...".
  std::string failure(const std::string& what, int status) const;

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int errors_ = -1;  // its standard error
};

}  // namespace intro::render
