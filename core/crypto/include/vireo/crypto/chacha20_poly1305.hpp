// ChaCha20, Poly1305 and their AEAD combination (RFC 8439).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "vireo/crypto/bytes.hpp"

namespace vireo::crypto {

using ChaChaKey = std::array<std::uint8_t, 32>;
using ChaChaNonce = std::array<std::uint8_t, 12>;
using Poly1305Tag = std::array<std::uint8_t, 16>;

inline constexpr std::size_t kAeadTagSize = 16;

// XORs the ChaCha20 key stream, starting at block `counter`, into `data`.
void chacha20Xor(const ChaChaKey& key, const ChaChaNonce& nonce, std::uint32_t counter,
                 std::span<std::uint8_t> data);

Poly1305Tag poly1305(const std::array<std::uint8_t, 32>& oneTimeKey, ByteView message);

// ciphertext || tag
Bytes aeadSeal(const ChaChaKey& key, const ChaChaNonce& nonce, ByteView aad,
               ByteView plaintext);

// The plaintext, or nullopt when the tag does not match.
std::optional<Bytes> aeadOpen(const ChaChaKey& key, const ChaChaNonce& nonce, ByteView aad,
                              ByteView sealed);

}  // namespace vireo::crypto
