// Payload cipher shared by the page (WebAssembly) and the service.
//
// Construction: HPKE base mode with DHKEM(X25519, HKDF-SHA256), HKDF-SHA256
// and ChaCha20-Poly1305, one message per encapsulation. The wire form is
// standard Base64 of  enc (32 bytes) || ciphertext || tag (16 bytes).
// Keys travel as standard Base64 of the raw 32-byte X25519 keys.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vireo::crypto {

// Fills the whole span with cryptographically secure random bytes.
using RandomFill = std::function<void(std::span<std::uint8_t>)>;

struct KeyPair {
  std::string publicKeyBase64;
  std::string privateKeyBase64;
};

// A fresh X25519 key pair drawn from `random`.
KeyPair generateKeyPair(const RandomFill& random);

// The public key that belongs to a private key.
// Throws std::invalid_argument when the private key is not 32 bytes of Base64.
std::string publicKeyFor(std::string_view privateKeyBase64);

// Encrypts `plaintext` (any bytes; UTF-8 text in practice) to the holder of
// the private key. Two calls never give the same output.
// Throws std::invalid_argument when the public key is not 32 bytes of Base64
// or is a low-order point.
std::string encryptData(std::string_view publicKeyBase64, std::string_view plaintext,
                        const RandomFill& random);

// Opens what encryptData produced. nullopt when the key is malformed, the
// text is not Base64 of the right shape, or anything was altered.
std::optional<std::string> decryptData(std::string_view privateKeyBase64,
                                       std::string_view ciphertextBase64);

// SHA-256 of `data` as 64 lowercase hex digits.
std::string sha256Hex(std::string_view data);

}  // namespace vireo::crypto
