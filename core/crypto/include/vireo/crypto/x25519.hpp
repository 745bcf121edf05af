// X25519 Diffie-Hellman over Curve25519 (RFC 7748), from libsodium.
#pragma once

#include <array>
#include <cstdint>

namespace vireo::crypto {

using X25519Key = std::array<std::uint8_t, 32>;

// scalar * point (u-coordinate). The scalar is clamped as the RFC requires.
// All zeros when the point has low order.
X25519Key x25519(const X25519Key& scalar, const X25519Key& uCoordinate);

// scalar * base point: the public key of a private key.
X25519Key x25519Base(const X25519Key& scalar);

}  // namespace vireo::crypto
