// What a front end gives back to the command line: how its work ended and, unless all went well,
// one line for the person. Only cli/ turns it into a message and an exit code.
#pragma once

#include <string>
#include <utility>

namespace intro::contract {

enum class Status {
  Ok,           // the work is done
  BadInput,     // a bad file or option, or a file could not be written
  RunLimit,     // the run stopped before all it was asked for (its time limit, or the show ended
                // before a snapshot); what it showed until then is kept
  Interrupted,  // Ctrl+C or a termination request; nothing was kept
};

struct Outcome {
  Status status = Status::Ok;
  std::string message;  // empty when there is nothing to say
};

inline Outcome badInput(std::string message) { return {Status::BadInput, std::move(message)}; }

}  // namespace intro::contract
