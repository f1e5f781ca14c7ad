// `intro build`: a payload image from a show description (show_description.h) and the files it
// names.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "payload/payload_image.h"

namespace intro::tools {

struct BuildError {
  std::string file;
  int line = 0;  // 0 when the error is about the file as a whole
  std::string message;
  std::string text() const;  // "file:line: message"
};

// Files named in the text are found relative to baseDir; descriptionName names the text in errors.
std::variant<PayloadImage, BuildError> buildShow(std::string_view text,
                                                 const std::filesystem::path& baseDir,
                                                 const std::string& descriptionName);
std::variant<PayloadImage, BuildError> buildShowFile(const std::filesystem::path& description);

// The picture of a PNG: 320 x 200, at most 256 colours, 8-bit components taken to 6 bits.
std::variant<PayloadImage, BuildError> withPicture(PayloadImage image,
                                                   const std::filesystem::path& png);

// A 6-bit DAC component from an 8-bit one (the inverse of scaling 0..63 up to 0..255).
constexpr std::uint8_t dacFrom8Bit(std::uint8_t v) {
  return static_cast<std::uint8_t>((v * 63 + 127) / 255);
}

// A whole file's text, or what went wrong reading it.
struct FileText {
  std::string text;
  std::string error;  // empty when the file was read
};
FileText readTextFile(const std::filesystem::path& path);

// A program file: `program`'s bytes with its last 128,464 bytes replaced by the image, written to
// `out` (which must not be the program itself). Returns an error message, empty on success.
std::string writeIntoProgram(const std::filesystem::path& program, const PayloadImage& image,
                             const std::filesystem::path& out);

}  // namespace intro::tools
