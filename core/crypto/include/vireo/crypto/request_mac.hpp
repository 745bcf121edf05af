// A MAC over a request's sealed parts, keyed by a secret exported (RFC 9180 Export) from the
// HPKE context of one of them: the sender and the holder of the payload private key can
// compute it, an eavesdropper cannot, and it reveals nothing of what was sealed.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "vireo/crypto/bytes.hpp"
#include "vireo/crypto/sha256.hpp"
#include "vireo/crypto/x25519.hpp"

namespace vireo::crypto {

// Exporter context of the sign-in request's MAC key.
inline constexpr std::string_view kSignInMacContext = "vireo sign-in mac v1";

struct SealedWithSecret {
  std::string sealedBase64;  // the payload wire form, as sealPayload writes it
  Digest secret;             // 32 bytes exported under the given context
};

// sealPayload, also exporting a secret from the same context; nullopt when `recipient`
// is a low-order point.
std::optional<SealedWithSecret> sealPayloadWithSecret(const X25519Key& recipient, ByteView plaintext,
                                                      const X25519Key& ikmE, std::string_view exporterContext);

struct OpenedWithSecret {
  std::string plaintext;
  Digest secret;
};

// Opens a payload and exports the secret its sender exported; nullopt when the key or
// text is malformed or anything was altered.
std::optional<OpenedWithSecret> openPayloadWithSecret(std::string_view privateKeyBase64, std::string_view sealedBase64,
                                                      std::string_view exporterContext);

// HMAC-SHA-256 under `key` over the parts, each preceded by its length (8 bytes, big-endian),
// as 64 lowercase hex digits.
std::string requestMacHex(const Digest& key, std::initializer_list<std::string_view> parts);

}  // namespace vireo::crypto
