#include "files/interrupts.h"

#include <csignal>
#include <mutex>

namespace intro::files {

namespace {

volatile std::sig_atomic_t gInterrupted = 0;
void onSignal(int) { gInterrupted = 1; }

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gPrevious[3];
std::mutex gMutex;
int gGuards = 0;

}  // namespace

InterruptGuard::InterruptGuard() {
  const std::lock_guard lock(gMutex);
  if (gGuards++ > 0) return;
  gInterrupted = 0;
  for (int i = 0; i < 3; ++i) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(kSignals[i], &action, &gPrevious[i]);
    // A closed terminal that the program was told to outlive (nohup) stays ignored.
    if (kSignals[i] == SIGHUP && gPrevious[i].sa_handler == SIG_IGN)
      sigaction(SIGHUP, &gPrevious[i], nullptr);
  }
}

InterruptGuard::~InterruptGuard() {
  const std::lock_guard lock(gMutex);
  if (--gGuards > 0) return;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &gPrevious[i], nullptr);
}

bool interrupted() { return gInterrupted != 0; }

}  // namespace intro::files
