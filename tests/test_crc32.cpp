// The checksums' CRC-32 (ISA-L's where the build has it) against zlib's own crc32, which traces
// and PNG files have always been reckoned with: every length from nothing to a whole frame
// buffer and more, every alignment, carried on from any CRC of bytes before.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "media/crc32.h"

namespace intro {
namespace {

std::uint32_t zlibCrc(std::uint32_t crc, const std::uint8_t* data, std::size_t n) {
  return static_cast<std::uint32_t>(crc32_z(crc, data, n));
}

TEST(Crc32, GivesZlibsValues) {
  std::mt19937 random(32);
  std::vector<std::uint8_t> bytes(70000);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 300; ++n) lengths.push_back(n);  // every short length and its tail
  for (std::size_t n : {511u, 512u, 513u, 768u, 4000u, 11152u, 12192u, 64000u, 69983u})
    lengths.push_back(n);
  for (int i = 0; i < 200; ++i) lengths.push_back(random() % 65000);
  SCOPED_TRACE(media::crc32Implementation());
  for (const std::size_t n : lengths) {
    const std::size_t at = random() % 16;  // any alignment
    const std::span<const std::uint8_t> part(bytes.data() + at, n);
    ASSERT_EQ(media::crc32Update(0, part), zlibCrc(0, part.data(), n)) << n << " bytes";
    const auto before = static_cast<std::uint32_t>(random());  // carried on from bytes before
    ASSERT_EQ(media::crc32Update(before, part), zlibCrc(before, part.data(), n)) << n << " bytes";
  }
}

TEST(Crc32, CarriedOnInPiecesIsTheWhole) {
  std::vector<std::uint8_t> bytes(64000);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  const std::span<const std::uint8_t> all(bytes);
  std::uint32_t crc = 0;
  for (std::size_t at = 0, step = 1; at < all.size(); at += step, step = step * 3 % 997 + 1)
    crc = media::crc32Update(crc, all.subspan(at, std::min(step, all.size() - at)));
  EXPECT_EQ(crc, zlibCrc(0, bytes.data(), bytes.size()));
  EXPECT_EQ(media::crc32Update(0, {}), 0u);
  EXPECT_EQ(media::crc32Update(crc, {}), crc);  // nothing carried on over (no bytes, no pointer)
  // The well-known check value of CRC-32.
  const std::uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(media::crc32Update(0, digits), 0xCBF43926u);
}

}  // namespace
}  // namespace intro
