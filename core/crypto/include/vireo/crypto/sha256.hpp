// SHA-256 (FIPS 180-4), HMAC-SHA256 (RFC 2104) and HKDF-SHA256 (RFC 5869).
#pragma once

#include <array>
#include <cstdint>

#include "vireo/crypto/bytes.hpp"

namespace vireo::crypto {

using Digest = std::array<std::uint8_t, 32>;

class Sha256 {
 public:
  Sha256();
  void update(ByteView data);
  Digest finish();

 private:
  void compress(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_{};
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t totalBytes_ = 0;
};

Digest sha256(ByteView data);

Digest hmacSha256(ByteView key, ByteView message);

Digest hkdfExtract(ByteView salt, ByteView ikm);

// `length` must be at most 255 * 32
// (std::invalid_argument otherwise).
Bytes hkdfExpand(ByteView prk, ByteView info, std::size_t length);

}  // namespace vireo::crypto
