#include "description/indexed_png.h"

#include <variant>

#include "files/input_file.h"
#include "files/output_file.h"
#include "files/printable.h"

namespace intro::description {

std::string writeIndexedPng(const std::string& path, const IndexedImage& image, bool force) {
  std::vector<std::uint8_t> bytes;
  if (auto error = encodeIndexedPng(image, bytes); !error.empty())
    return files::printable(path) + ": " + error;
  return files::writeFile(path, bytes, force);
}

PngReadResult readPng(const std::string& path, PngColours colours, const PngLimits& limits) {
  auto read = files::readFile(path, kMaxPngFileBytes);
  if (auto* error = std::get_if<files::ReadError>(&read))
    return error->tooLarge
               ? "is too large for a picture or a font sheet (" + std::to_string(error->size) +
                     " bytes; at most " + std::to_string(kMaxPngFileBytes) + ")"
               : error->reason;
  return decodePng(std::get<std::vector<std::uint8_t>>(read), colours, limits);
}

}  // namespace intro::description
