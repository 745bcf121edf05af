#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vireo::updater {

// An Ed25519 public key in the minisign key-file format.
struct MinisignPublicKey {
  std::array<std::uint8_t, 8> keyId{};
  std::array<std::uint8_t, 32> key{};
};

// A minisign signature file, decoded.
struct MinisignSignature {
  std::array<std::uint8_t, 2> algorithm{};  // "ED": Ed25519 over the BLAKE2b-512 hash of the data
  std::array<std::uint8_t, 8> keyId{};
  std::array<std::uint8_t, 64> signature{};
  std::string trustedComment;                // text after "trusted comment: "
  std::array<std::uint8_t, 64> globalSignature{};  // over signature || trusted comment
};

// Decodes the text of a public-key file (untrusted comment line, Base64 key line).
MinisignPublicKey parseMinisignPublicKey(std::string_view fileText);
// Decodes the update key setting: the whole public-key file, Base64-encoded.
MinisignPublicKey parseMinisignPublicKeySetting(std::string_view base64OfFile);

// Decodes a signature file (four lines).
MinisignSignature parseMinisignSignature(std::string_view fileText);
// Decodes the manifest's `signature`: the whole signature file, Base64-encoded.
MinisignSignature parseMinisignSignatureSetting(std::string_view base64OfFile);

// Checks `sig` over `data` with `key`, the key id first, then the signature
// over the data's BLAKE2b-512 hash, then the global signature over the
// trusted comment. Throws UpdaterError naming what failed.
void verifyMinisign(const MinisignPublicKey& key, const MinisignSignature& sig, std::span<const std::uint8_t> data);

// Key id as minisign prints it (upper-case hex, most significant byte first, no leading zeros).
std::string keyIdHex(const std::array<std::uint8_t, 8>& keyId);

}  // namespace vireo::updater
