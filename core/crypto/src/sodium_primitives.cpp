// The cipher's primitives, all from libsodium: X25519, ChaCha20-Poly1305
// (IETF), SHA-256 and HMAC-SHA-256.
#include <sodium.h>

#include <stdexcept>

#include "vireo/crypto/chacha20_poly1305.hpp"
#include "vireo/crypto/sha256.hpp"
#include "vireo/crypto/x25519.hpp"

namespace vireo::crypto {
namespace {

// libsodium picks its fastest implementations for this processor in
// sodium_init. The WebAssembly build has one implementation of each and no
// operating-system random source, so it skips the call.
void ensureSodium() {
#ifndef __EMSCRIPTEN__
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium failed to initialise");
#endif
}

// libsodium rejects null pointers even for empty inputs.
const unsigned char* orEmpty(ByteView data) {
  static const unsigned char kEmpty = 0;
  return data.empty() ? &kEmpty : data.data();
}

}  // namespace

X25519Key x25519(const X25519Key& scalar, const X25519Key& uCoordinate) {
  ensureSodium();
  // On a low-order point libsodium returns -1 and leaves the output as it
  // was: all zeros, which the key schedule rejects.
  X25519Key out{};
  if (crypto_scalarmult(out.data(), scalar.data(), uCoordinate.data()) != 0) out.fill(0);
  return out;
}

X25519Key x25519Base(const X25519Key& scalar) {
  ensureSodium();
  X25519Key out{};
  if (crypto_scalarmult_base(out.data(), scalar.data()) != 0) out.fill(0);
  return out;
}

Bytes aeadSeal(const ChaChaKey& key, const ChaChaNonce& nonce, ByteView aad, ByteView plaintext) {
  ensureSodium();
  Bytes out(plaintext.size() + kAeadTagSize);
  unsigned long long length = 0;
  crypto_aead_chacha20poly1305_ietf_encrypt(out.data(), &length, orEmpty(plaintext), plaintext.size(),
                                            orEmpty(aad), aad.size(), nullptr, nonce.data(), key.data());
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::optional<Bytes> aeadOpen(const ChaChaKey& key, const ChaChaNonce& nonce, ByteView aad,
                              ByteView sealed) {
  ensureSodium();
  if (sealed.size() < kAeadTagSize) return std::nullopt;
  Bytes out(sealed.size() - kAeadTagSize);
  unsigned long long length = 0;
  if (crypto_aead_chacha20poly1305_ietf_decrypt(out.empty() ? nullptr : out.data(), &length, nullptr,
                                                sealed.data(), sealed.size(), orEmpty(aad), aad.size(),
                                                nonce.data(), key.data()) != 0) {
    return std::nullopt;
  }
  out.resize(static_cast<std::size_t>(length));
  return out;
}

Digest sha256(ByteView data) {
  ensureSodium();
  Digest out{};
  crypto_hash_sha256(out.data(), orEmpty(data), data.size());
  return out;
}

Digest hmacSha256(ByteView key, ByteView message) {
  ensureSodium();
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, orEmpty(key), key.size());
  crypto_auth_hmacsha256_update(&state, orEmpty(message), message.size());
  Digest out{};
  crypto_auth_hmacsha256_final(&state, out.data());
  sodium_memzero(&state, sizeof state);
  return out;
}

}  // namespace vireo::crypto
