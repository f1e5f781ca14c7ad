// The show-file loader on any bytes: it accepts exactly what it promises (a bare image of
// 128,464 bytes, whatever its first bytes, or a program file that starts with "MZ" or "ZM" and is
// longer), takes the last 128,464 bytes as the payload, and refuses everything else with a
// one-line reason.
#include <algorithm>
#include <variant>

#include "fuzz/fuzz_targets.h"
#include "payload/payload_file.h"

namespace intro::fuzz {

Finding fuzzPayloadFile(Input input) {
  const bool startsMZ = input.size() >= 2 && ((input[0] == 'M' && input[1] == 'Z') ||
                                              (input[0] == 'Z' && input[1] == 'M'));
  // A payload image may begin with "MZ" like any other bytes; a program file needs room for its
  // program in front of the payload.
  const bool isProgram = startsMZ && input.size() > payload::kPayloadSize;
  const bool isShow = isProgram || input.size() == payload::kPayloadSize;
  const auto loaded = payload::payloadFromBytes(input);
  if (const auto* error = std::get_if<payload::LoadError>(&loaded)) {
    if (isShow) return "a show file was refused: " + error->message;
    if (error->message.empty()) return "a refusal without a reason";
    if (error->message.find_first_of("\r\n") != std::string::npos)
      return "a refusal of more than one line";
    return {};
  }
  if (!isShow) return "a file of " + std::to_string(input.size()) + " bytes was taken as a show";
  const auto& show = std::get<payload::LoadedPayload>(loaded);
  if (show.payloadStart != input.size() - payload::kPayloadSize)
    return "the payload starts in the wrong place";
  if (show.form != (isProgram ? payload::PayloadForm::ProgramFile : payload::PayloadForm::Image))
    return "the file's form is wrong";
  if (!std::equal(show.image.bytes.begin(), show.image.bytes.end(),
                  input.begin() + static_cast<std::ptrdiff_t>(show.payloadStart)))
    return "the payload is not the file's last 128,464 bytes";
  return {};
}

}  // namespace intro::fuzz
