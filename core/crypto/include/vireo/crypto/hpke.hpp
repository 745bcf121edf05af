// HPKE base mode (RFC 9180) with one fixed suite:
// DHKEM(X25519, HKDF-SHA256), HKDF-SHA256, ChaCha20-Poly1305.
// Single-shot: each encapsulation protects exactly one message.
#pragma once

#include <optional>

#include "vireo/crypto/bytes.hpp"
#include "vireo/crypto/chacha20_poly1305.hpp"
#include "vireo/crypto/sha256.hpp"
#include "vireo/crypto/x25519.hpp"

namespace vireo::crypto::hpke {

inline constexpr std::size_t kEncSize = 32;

struct KemKeyPair {
  X25519Key privateKey;
  X25519Key publicKey;
};

// DeriveKeyPair: a key pair from at least 32 bytes of input keying material.
KemKeyPair deriveKeyPair(ByteView ikm);

struct KeySchedule {
  ChaChaKey key;
  ChaChaNonce baseNonce;
  Digest exporterSecret;
};

struct SenderSetup {
  X25519Key enc;
  Digest sharedSecret;
  KeySchedule schedule;
};

// SetupBaseS with the ephemeral key derived from `ikmE`. nullopt when the
// recipient key is a low-order point (the shared secret would be zero).
std::optional<SenderSetup> setupBaseSender(const X25519Key& recipientPublic, ByteView info,
                                           ByteView ikmE);

// SetupBaseR. nullopt when `enc` is a low-order point.
std::optional<KeySchedule> setupBaseRecipient(const X25519Key& enc,
                                              const X25519Key& recipientPrivate, ByteView info);

// enc || ciphertext || tag, for the first message of a context (sequence 0).
std::optional<Bytes> seal(const X25519Key& recipientPublic, ByteView info, ByteView aad,
                          ByteView plaintext, ByteView ikmE);

// The plaintext of what seal() produced; nullopt when malformed or altered.
std::optional<Bytes> open(const X25519Key& recipientPrivate, ByteView info, ByteView aad,
                          ByteView sealed);

// Export (RFC 9180 section 5.3): `length` bytes of secret bound to `exporterContext`.
Bytes exportSecret(const KeySchedule& schedule, ByteView exporterContext, std::size_t length);

}  // namespace vireo::crypto::hpke
