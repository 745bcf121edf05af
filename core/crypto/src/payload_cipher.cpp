/*
 * Wraps HPKE in a text API. Keys are parsed from padded Base64, with surrounding whitespace
 * trimmed, into raw X25519 keys. Messages are sealed under kPayloadInfo with empty aad, and the
 * sealed bytes travel as Base64. encryptData draws 32 random bytes as ephemeral key material.
 * decryptData reverses the Base64 and HPKE steps and returns nullopt on any failure. Raw keys and
 * plaintext copies are wiped after use.
 */
#include "vireo/crypto/payload_cipher.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "vireo/crypto/base64.hpp"
#include "vireo/crypto/hpke.hpp"
#include "vireo/crypto/payload_format.hpp"

namespace vireo::crypto {
namespace {

X25519Key randomKey(const RandomFill& random) {
  // An empty std::function is rejected instead of being called.
  if (!random) throw std::invalid_argument("no random source given");
  X25519Key key{};
  random(key);
  return key;
}

std::string_view trimAsciiSpace(std::string_view text) {
  // Only space, tab, CR and LF are trimmed; any other whitespace makes decoding fail.
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<X25519Key> parsePayloadKey(std::string_view base64) {
  std::optional<Bytes> raw = base64Decode(trimAsciiSpace(base64));
  if (!raw) return std::nullopt;
  std::optional<X25519Key> key;
  // A 44-character key decodes to 32 bytes and is accepted. Any other length gives nullopt, and
  // the decoded bytes are wiped either way.
  if (raw->size() == 32) {
    key.emplace();
    std::copy_n(raw->begin(), key->size(), key->begin());
  }
  secureZero(*raw);
  return key;
}

std::optional<std::string> sealPayload(const X25519Key& recipient, ByteView plaintext,
                                       const X25519Key& ikmE) {
  const std::optional<Bytes> sealed = hpke::seal(recipient, asBytes(kPayloadInfo), {}, plaintext, ikmE);
  if (!sealed) return std::nullopt;
  return base64Encode(*sealed);
}

KeyPair generateKeyPair(const RandomFill& random) {
  // The random bytes are the private key as they are; x25519Base clamps when deriving the public
  // key.
  X25519Key privateKey = randomKey(random);
  KeyPair pair{base64Encode(x25519Base(privateKey)), base64Encode(privateKey)};
  secureZero(privateKey);
  return pair;
}

std::string publicKeyFor(std::string_view privateKeyBase64) {
  std::optional<X25519Key> privateKey = parsePayloadKey(privateKeyBase64);
  if (!privateKey) throw std::invalid_argument("private key is not 32 bytes of Base64");
  std::string publicKey = base64Encode(x25519Base(*privateKey));
  secureZero(*privateKey);
  return publicKey;
}

std::string encryptData(std::string_view publicKeyBase64, std::string_view plaintext,
                        const RandomFill& random) {
  const std::optional<X25519Key> publicKey = parsePayloadKey(publicKeyBase64);
  if (!publicKey) throw std::invalid_argument("public key is not 32 bytes of Base64");
  X25519Key ikmE = randomKey(random);
  std::optional<std::string> sealed = sealPayload(*publicKey, asBytes(plaintext), ikmE);
  // Wiped before the low-order check, so the throw path does not leave it behind.
  secureZero(ikmE);
  if (!sealed) throw std::invalid_argument("public key is a low-order point");
  return std::move(*sealed);
}

std::optional<std::string> decryptData(std::string_view privateKeyBase64,
                                       std::string_view ciphertextBase64) {
  std::optional<X25519Key> privateKey = parsePayloadKey(privateKeyBase64);
  if (!privateKey) return std::nullopt;
  std::optional<Bytes> plaintext;
  // Bad Base64 leaves plaintext empty, so the private key is still wiped below.
  if (const std::optional<Bytes> sealed = base64Decode(ciphertextBase64)) {
    plaintext = hpke::open(*privateKey, asBytes(kPayloadInfo), {}, *sealed);
  }
  secureZero(*privateKey);
  if (!plaintext) return std::nullopt;
  std::string text(plaintext->begin(), plaintext->end());
  secureZero(*plaintext);
  return text;
}

std::string sha256Hex(std::string_view data) {
  static constexpr char kHex[] = "0123456789abcdef";
  const Digest digest = sha256(asBytes(data));
  std::string out;
  out.reserve(64);
  for (const std::uint8_t b : digest) {
    // High nibble first: byte 0xab becomes "ab".
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

}  // namespace vireo::crypto
