// Ctrl+C, a termination request or a closed terminal (SIGINT, SIGTERM, SIGHUP) while output is
// being written: instead of ending the program where it stands, which would leave half-written
// files behind, the signal is noted, the work stops at its next step and the output is removed.
#pragma once

namespace intro::files {

// While at least one guard lives, the three signals only set the flag that interrupted() reads;
// the first guard clears it, the last one puts the previous handlers back.
class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
};

// True once one of the signals came while a guard lived.
bool interrupted();

// The exit code of a command that stopped because of one: 128 + SIGINT's number, as shells give.
inline constexpr int kExitInterrupted = 130;

}  // namespace intro::files
