// The ChaCha20-Poly1305 AEAD (RFC 8439), from libsodium.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "vireo/crypto/bytes.hpp"

namespace vireo::crypto {

using ChaChaKey = std::array<std::uint8_t, 32>;
using ChaChaNonce = std::array<std::uint8_t, 12>;

inline constexpr std::size_t kAeadTagSize = 16;

// ciphertext || tag
Bytes aeadSeal(const ChaChaKey& key, const ChaChaNonce& nonce, ByteView aad,
               ByteView plaintext);

// The plaintext, or nullopt when the tag does not match.
std::optional<Bytes> aeadOpen(const ChaChaKey& key, const ChaChaNonce& nonce, ByteView aad,
                              ByteView sealed);

}  // namespace vireo::crypto
