// The payload wire format beneath payload_cipher.hpp, without exceptions or a
// random source, so the WebAssembly module can share it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vireo/crypto/bytes.hpp"
#include "vireo/crypto/x25519.hpp"

namespace vireo::crypto {

// HPKE info: binds every ciphertext to this payload format; a new format gets
// a new name.
inline constexpr std::string_view kPayloadInfo = "vireo payload v1";

// A raw 32-byte X25519 key from its Base64 form; surrounding ASCII whitespace
// (a key file's line end) is allowed.
std::optional<X25519Key> parsePayloadKey(std::string_view base64);

// Base64 of enc || ciphertext || tag with the ephemeral key derived from
// `ikmE` (32 random bytes); nullopt when `recipient` is a low-order point.
std::optional<std::string> sealPayload(const X25519Key& recipient, ByteView plaintext,
                                       const X25519Key& ikmE);

}  // namespace vireo::crypto
