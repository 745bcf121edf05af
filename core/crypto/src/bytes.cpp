/*
 * Wipes secrets and compares bytes through libsodium.
 */
#include "vireo/crypto/bytes.hpp"

#include <sodium.h>

namespace vireo::crypto {

void secureZero(std::span<std::uint8_t> data) { sodium_memzero(data.data(), data.size()); }

bool constantTimeEqual(ByteView a, ByteView b) {
  if (a.size() != b.size()) return false;
  // Empty spans compare equal without calling libsodium.
  return a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace vireo::crypto
