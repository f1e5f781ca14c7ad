// CRC-32 as zlib, PNG and gzip reckon it (the reflected polynomial 0xEDB88320, the register
// started and ended inverted), through ISA-L's folding with carry-less multiplies where the build
// found the library (Debian's libisal-dev), else through zlib.
#pragma once

#include <cstdint>
#include <span>

namespace intro::media {

// The CRC-32 of the bytes before, crc (0 for none), carried on over bytes: zlib's crc32(crc, ...).
std::uint32_t crc32Update(std::uint32_t crc, std::span<const std::uint8_t> bytes);

// Which code reckons it: "ISA-L" or "zlib".
const char* crc32Implementation();

}  // namespace intro::media
