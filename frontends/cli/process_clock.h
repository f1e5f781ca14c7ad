// How long this process has run, for `--bench`: from its start, the loading of the program before
// main included, to now.
#pragma once

namespace intro::cli {

// Called first thing in main.
void markMainStarted();

// The seconds since the process started: the real time since main began, and before it the
// processor time that loading took (the loader only computes and maps cached files, so its real
// time is its processor time).
double processSeconds();

}  // namespace intro::cli
