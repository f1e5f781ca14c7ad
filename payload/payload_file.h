// Reading a show from a file: a bare payload image of exactly 128,464 bytes, or a DOS program file
// ("MZ" or "ZM" first, longer than 128,464 bytes) whose last 128,464 bytes are the payload.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "payload/payload_image.h"

namespace intro::payload {

enum class PayloadForm { Image, ProgramFile };

struct LoadedPayload {
  PayloadImage image;
  PayloadForm form = PayloadForm::Image;
  std::size_t payloadStart = 0;  // where the payload starts in the file
};

// What is wrong with a file that is not a show, in words for a person; the caller names the file.
struct LoadError {
  std::string message;
};

// True when the bytes begin with a DOS program file's signature: "MZ", or "ZM", which DOS takes
// as readily.
bool hasProgramSignature(std::span<const std::uint8_t> file);

// Decides from the bytes of a whole file.
std::variant<LoadedPayload, LoadError> payloadFromBytes(std::span<const std::uint8_t> file);

// Shows are small: a larger file is refused before it is read.
inline constexpr std::uint64_t kMaxShowFileBytes = 64u << 20;

// Reads the file at path (files/input_file.h); a missing, unreadable or special file is a
// LoadError.
std::variant<LoadedPayload, LoadError> loadPayloadFile(const std::string& path);

}  // namespace intro::payload
