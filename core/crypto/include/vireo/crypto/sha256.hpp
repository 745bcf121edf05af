// SHA-256 and HMAC-SHA256 from libsodium; HKDF-SHA256 (RFC 5869) over them.
#pragma once

#include <array>
#include <cstdint>

#include "vireo/crypto/bytes.hpp"

namespace vireo::crypto {

using Digest = std::array<std::uint8_t, 32>;

Digest sha256(ByteView data);

Digest hmacSha256(ByteView key, ByteView message);

Digest hkdfExtract(ByteView salt, ByteView ikm);

// `length` must be at most 255 * 32
// (std::invalid_argument otherwise).
Bytes hkdfExpand(ByteView prk, ByteView info, std::size_t length);

}  // namespace vireo::crypto
