#include "media/crc32.h"

#if INTRO_HAVE_ISAL
#include <isa-l/crc.h>
#else
#include <zlib.h>
#endif

namespace intro::media {

std::uint32_t crc32Update(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
#if INTRO_HAVE_ISAL
  // ISA-L inverts its register on the way in and out as zlib does, so the two chain alike.
  return crc32_gzip_refl(crc, bytes.data(), bytes.size());
#else
  if (bytes.empty()) return crc;  // zlib takes no bytes at a null pointer as a call to start
  return static_cast<std::uint32_t>(crc32_z(crc, bytes.data(), bytes.size()));
#endif
}

const char* crc32Implementation() { return INTRO_HAVE_ISAL ? "ISA-L" : "zlib"; }

}  // namespace intro::media
