// Standard Base64 (RFC 4648, section 4) with padding. Both directions run in
// time that depends only on the length, since keys pass through them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vireo/crypto/bytes.hpp"

namespace vireo::crypto {

std::string base64Encode(ByteView data);

// Strict: the canonical alphabet, correct padding, zero trailing bits, no
// whitespace. nullopt otherwise.
std::optional<Bytes> base64Decode(std::string_view text);

}  // namespace vireo::crypto
