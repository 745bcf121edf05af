/*
 * Decodes minisign public-key and signature files and verifies a downloaded installer against them
 * with libsodium. Files are split into lines, their Base64 lines decoded and the fixed-size fields
 * copied out by offset; the Setting variants first Base64-decode a whole file passed as one
 * string. verifyMinisign checks the algorithm tag and key id, then the Ed25519 signature over the
 * data's BLAKE2b-512 digest, then the global signature that binds the trusted comment, throwing
 * UpdaterError at the first failure.
 */
#include "minisign.hpp"

#include <cstring>
#include <optional>
#include <vector>

#include <sodium.h>

#include "error.hpp"

namespace vireo::updater {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// sodium_init returns 1 when already initialised, so calling it before each use is harmless; only
// a negative result is an error.
void ensureSodium() {
  if (sodium_init() < 0) throw UpdaterError("the cryptography library could not be initialised");
}

std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
  ensureSodium();
  // Four Base64 characters give at most three bytes, so a 56-character key line gets a 45-byte
  // buffer for its 42 bytes.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Whitespace inside the text is skipped; the end check rejects input where libsodium stopped
  // before the last character.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(length);
  return out;
}

// Splits into lines, dropping a trailing "\r" of each and a final empty line.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    // "a\r\nb\n" gives "a" and "b": the loop ends once nothing remains after the last newline, so
    // no empty line is added.
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

// Turns the decoded bytes into text for the line parser; `what` names the setting in the error.
std::string decodeSettingText(std::string_view base64, const char* what) {
  auto bytes = decodeBase64(base64);
  if (!bytes) throw UpdaterError(std::string(what) + " is not valid Base64");
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace

// The last byte is printed first, so byte 7 is the most significant: bytes {0x01, 0, ..., 0} print
// as "0000000000000001", trimmed to "1".
std::string keyIdHex(const std::array<std::uint8_t, 8>& keyId) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = keyId.size(); i-- > 0;) {
    out += kHex[keyId[i] >> 4];
    out += kHex[keyId[i] & 0xF];
  }
  // minisign prints the id as a plain hexadecimal number, without leading zeros.
  const auto first = out.find_first_not_of('0');
  // An all-zero id gives "0" instead of an empty string.
  return first == std::string::npos ? "0" : out.substr(first);
}

// The key line decodes to 42 bytes: the "Ed" tag in bytes 0–1, the key id in 2–9 and the 32-byte
// key in 10–41.
MinisignPublicKey parseMinisignPublicKey(std::string_view fileText) {
  auto ls = lines(fileText);
  // Only the comment prefix of the first line is checked; the rest of that line is ignored.
  if (ls.size() < 2 || ls[0].substr(0, kUntrustedPrefix.size()) != kUntrustedPrefix)
    throw UpdaterError("the update public key is not a minisign public key");
  auto bytes = decodeBase64(ls[1]);
  if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd')
    throw UpdaterError("the update public key is not a minisign Ed25519 key");
  MinisignPublicKey key;
  std::memcpy(key.keyId.data(), bytes->data() + 2, 8);
  std::memcpy(key.key.data(), bytes->data() + 10, 32);
  return key;
}

MinisignPublicKey parseMinisignPublicKeySetting(std::string_view base64OfFile) {
  return parseMinisignPublicKey(decodeSettingText(base64OfFile, "the update public key"));
}

MinisignSignature parseMinisignSignature(std::string_view fileText) {
  auto ls = lines(fileText);
  // The layout is fixed: untrusted comment, signature, trusted comment, global signature; any
  // lines after the fourth are ignored.
  if (ls.size() < 4 || ls[0].substr(0, kUntrustedPrefix.size()) != kUntrustedPrefix ||
      ls[2].substr(0, kTrustedPrefix.size()) != kTrustedPrefix)
    throw UpdaterError("the signature could not be decoded: not a minisign signature file");
  auto sigBytes = decodeBase64(ls[1]);
  // 74 bytes are the 2-byte algorithm, the 8-byte key id and the 64-byte signature, copied out by
  // the offsets below.
  if (!sigBytes || sigBytes->size() != 74)
    throw UpdaterError("the signature could not be decoded: malformed signature line");
  auto globalBytes = decodeBase64(ls[3]);
  if (!globalBytes || globalBytes->size() != 64)
    throw UpdaterError("the signature could not be decoded: malformed global signature line");
  MinisignSignature sig;
  std::memcpy(sig.algorithm.data(), sigBytes->data(), 2);
  std::memcpy(sig.keyId.data(), sigBytes->data() + 2, 8);
  std::memcpy(sig.signature.data(), sigBytes->data() + 10, 64);
  // The comment is kept byte for byte after the prefix because the global signature covers exactly
  // these bytes.
  sig.trustedComment = std::string(ls[2].substr(kTrustedPrefix.size()));
  std::memcpy(sig.globalSignature.data(), globalBytes->data(), 64);
  return sig;
}

MinisignSignature parseMinisignSignatureSetting(std::string_view base64OfFile) {
  auto bytes = decodeBase64(base64OfFile);
  if (!bytes) throw UpdaterError("the signature could not be decoded: not valid Base64");
  return parseMinisignSignature(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

void verifyMinisign(const MinisignPublicKey& key, const MinisignSignature& sig, std::span<const std::uint8_t> data) {
  ensureSodium();
  // Only prehashed signatures: the legacy form signs the whole file in memory.
  if (sig.algorithm[0] != 'E' || sig.algorithm[1] != 'D')
    throw UpdaterError("the signature uses an unsupported algorithm (only prehashed Ed25519 is accepted)");
  // Compared before any cryptography, so a signature made with the wrong key gets a message naming
  // both ids.
  if (sig.keyId != key.keyId)
    throw UpdaterError("the signature was made with another key (" + keyIdHex(sig.keyId) + ", expected " +
                       keyIdHex(key.keyId) + ")");

  // Unkeyed BLAKE2b with its maximum 64-byte output is the prehash that the signature covers.
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
  if (crypto_sign_verify_detached(sig.signature.data(), digest.data(), digest.size(), key.key.data()) != 0)
    throw UpdaterError("the signature does not match the downloaded installer");

  // The global signature covers the 64 signature bytes followed by the comment, so an edited
  // comment fails here even when the data signature matched.
  std::vector<std::uint8_t> global(sig.signature.begin(), sig.signature.end());
  global.insert(global.end(), sig.trustedComment.begin(), sig.trustedComment.end());
  if (crypto_sign_verify_detached(sig.globalSignature.data(), global.data(), global.size(), key.key.data()) != 0)
    throw UpdaterError("the signature's trusted comment has been altered");
}

}  // namespace vireo::updater
