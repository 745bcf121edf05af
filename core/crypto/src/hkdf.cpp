// HKDF-SHA256 (RFC 5869) over libsodium's HMAC-SHA-256.
#include <algorithm>
#include <stdexcept>

#include "vireo/crypto/sha256.hpp"

namespace vireo::crypto {

Digest hkdfExtract(ByteView salt, ByteView ikm) {
  // An absent salt is HashLen zero bytes, which HMAC pads to the same block
  // as an empty key.
  return hmacSha256(salt, ikm);
}

Bytes hkdfExpand(ByteView prk, ByteView info, std::size_t length) {
  if (length > 255 * 32) throw std::invalid_argument("hkdfExpand: output too long");
  Bytes out;
  out.reserve(length);
  Bytes message;
  Digest previous{};
  for (std::uint8_t counter = 1; out.size() < length; ++counter) {
    message.clear();
    if (counter > 1) message.insert(message.end(), previous.begin(), previous.end());
    message.insert(message.end(), info.begin(), info.end());
    message.push_back(counter);
    previous = hmacSha256(prk, message);
    const std::size_t take = std::min<std::size_t>(previous.size(), length - out.size());
    out.insert(out.end(), previous.begin(), previous.begin() + static_cast<std::ptrdiff_t>(take));
  }
  secureZero(previous);
  secureZero(message);
  return out;
}

}  // namespace vireo::crypto
