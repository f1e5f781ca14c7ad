// Standard input, output and error as every command uses them: open from the first instruction
// on, every message one bounded line written at once, and a failure to write either of them an
// error of the command.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace intro::cli {

// Opens /dev/null on descriptors 0, 1 and 2 where they are closed, so that no file the program
// opens gets one of them and receives what was meant for the terminal (a trace taking the show's
// carriage return). The first thing main does.
void openStandardDescriptors();

// The longest message line, newline included: one write of it to a pipe is never split (POSIX
// keeps writes of up to PIPE_BUF, 4,096 bytes, whole).
inline constexpr std::size_t kMaxMessageBytes = 4000;

// One line on standard error, written with one write(2) so that the lines of two programs on one
// terminal never mix within a line: its control bytes written as \xHH (files/printable.h), cut
// to kMaxMessageBytes with "..." where it is longer.
void writeMessage(std::string_view line);

// A message could not be written: a command stops before its output lands, as it would for any
// other failed write.
bool standardErrorFailed();

// Flushes what was written to standard output: an empty string, or the one line that says it
// failed (without "intro: "), which the caller reports in place of finishStandardStreams.
std::string flushStandardOutput();

// What was written to standard output and error must have arrived (a full disk, a device that
// takes nothing): exitCode, or, when either failed, one line on standard error and exit code 2
// in place of a success.
int finishStandardStreams(int exitCode);

}  // namespace intro::cli
