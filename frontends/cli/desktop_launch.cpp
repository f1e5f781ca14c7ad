#include "cli/desktop_launch.h"

#include "cli/run_options.h"
#include "files/printable.h"
#include "live/message_box.h"

namespace intro::cli {

namespace {

// The box says what standard error says, control bytes escaped the same way.
void showFromDesktop(const std::string& line, bool fromDesktop) {
  if (fromDesktop) live::showMessageBox("intro", files::printable(line));
}

}  // namespace

int refuseLive(const std::string& line, bool fromDesktop) {
  reportError(line);
  showFromDesktop(line, fromDesktop);
  return kExitBadInput;
}

int finishLive(const contract::Outcome& outcome, bool fromDesktop) {
  const int exitCode = finish(outcome);
  if (outcome.status == contract::Status::BadInput && !outcome.message.empty())
    showFromDesktop(outcome.message, fromDesktop);
  return exitCode;
}

}  // namespace intro::cli
