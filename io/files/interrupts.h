// Ctrl+C, a termination request or a closed terminal (SIGINT, SIGTERM, SIGHUP), the one way the
// program takes them: while a command writes files or a window plays, a signal does not end the
// program where it stands, which would leave half-written files behind or the terminal in the
// window's state. It is noted; the work stops at its next step, an output not yet in place is
// removed, and the command exits with kExitInterrupted (the live player ends its show). An output
// is put in place only after a last look at the note, taken after it was flushed to the disk: a
// signal caught before that look leaves nothing, one after it finds the output in place and the
// command done.
#pragma once

namespace intro::files {

// While at least one guard lives, the three signals only set the note that interrupted() reads;
// the first guard clears it, the last one puts the previous handlers back. The program holds one
// for its whole run, so that a signal is noted at any moment; the live player, a render and each
// output hold their own as well, for when they are used without it.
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
