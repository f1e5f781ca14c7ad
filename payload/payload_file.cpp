#include "payload/payload_file.h"

#include <algorithm>
#include <vector>

#include "files/input_file.h"

namespace intro::payload {

bool hasProgramSignature(std::span<const std::uint8_t> file) {
  return file.size() >= 2 &&
         ((file[0] == 'M' && file[1] == 'Z') || (file[0] == 'Z' && file[1] == 'M'));
}

std::variant<LoadedPayload, LoadError> payloadFromBytes(std::span<const std::uint8_t> file) {
  // Exactly 128,464 bytes is a bare image whatever its first bytes hold (its scroll band may
  // well start with "MZ"); a program file is longer.
  const bool isProgram = hasProgramSignature(file);
  if (file.size() == kPayloadSize) {
    LoadedPayload out;
    std::copy(file.begin(), file.end(), out.image.bytes.begin());
    return out;
  }
  if (isProgram && file.size() > kPayloadSize) {
    LoadedPayload out;
    out.form = PayloadForm::ProgramFile;
    out.payloadStart = file.size() - kPayloadSize;
    std::copy(file.begin() + static_cast<std::ptrdiff_t>(out.payloadStart), file.end(),
              out.image.bytes.begin());
    return out;
  }
  if (file.empty()) return LoadError{"the file is empty"};
  if (isProgram)
    return LoadError{"a program file must be longer than " + std::to_string(kPayloadSize) +
                     " bytes to hold a show; this one has " + std::to_string(file.size())};
  // A bare image whose size is off, or something else entirely.
  return LoadError{"not a show: a payload image has exactly " + std::to_string(kPayloadSize) +
                   " bytes and a program file starts with \"MZ\" (or \"ZM\"); this file has " +
                   std::to_string(file.size()) + " bytes"};
}

std::variant<LoadedPayload, LoadError> loadPayloadFile(const std::string& path) {
  auto read = files::readFile(path, kMaxShowFileBytes);
  if (auto* error = std::get_if<files::ReadError>(&read)) {
    if (error->tooLarge)
      return LoadError{"is far too large to be a show (" + std::to_string(error->size) +
                       " bytes; a show file has at most " + std::to_string(kMaxShowFileBytes) +
                       ")"};
    return LoadError{error->reason};
  }
  return payloadFromBytes(std::get<std::vector<std::uint8_t>>(read));
}

}  // namespace intro::payload
