#include "payload/payload_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace intro {

std::variant<LoadedPayload, LoadError> payloadFromBytes(std::span<const std::uint8_t> file) {
  // Exactly 128,464 bytes is a bare image whatever its first bytes hold (its scroll band may
  // well start with "MZ"); a program file is longer.
  const bool isProgram = file.size() >= 2 && file[0] == 'M' && file[1] == 'Z';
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
                   " bytes and a program file starts with \"MZ\"; this file has " +
                   std::to_string(file.size()) + " bytes"};
}

std::variant<LoadedPayload, LoadError> loadPayloadFile(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) return LoadError{"no such file"};
  if (std::filesystem::is_directory(status)) return LoadError{"is a directory, not a show file"};
  if (!std::filesystem::is_regular_file(status)) return LoadError{"is not a regular file"};
  std::ifstream in(path, std::ios::binary);
  if (!in) return LoadError{std::string("cannot be read: ") + std::strerror(errno)};
  // Shows are small; refuse anything that could not be one long before reading it whole.
  const auto size = std::filesystem::file_size(path, ec);
  constexpr std::uintmax_t kMaxShowFile = 64u << 20;
  if (!ec && size > kMaxShowFile) return LoadError{"is far too large to be a show"};
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) return LoadError{std::string("cannot be read: ") + std::strerror(errno)};
  return payloadFromBytes(bytes);
}

}  // namespace intro
