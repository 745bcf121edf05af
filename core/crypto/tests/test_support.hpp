/*
 * Helpers shared by the crypto tests. libsodium is initialised once during static initialisation,
 * and the file provides hex conversion in both directions, random bytes drawn from libsodium and a
 * shared RandomFill that can be passed wherever the cipher expects a randomness source.
 */
#pragma once

#include <sodium.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "vireo/crypto/bytes.hpp"
#include "vireo/crypto/payload_cipher.hpp"

namespace vireo::crypto::test {

// This runs during static initialisation, so libsodium is ready before any test draws random
// bytes. sodium_init returns 1 when the library is already initialised, and that also counts as
// ready.
inline const bool kSodiumReady = sodium_init() >= 0;

// Each output byte comes from two hex digits, so an odd length throws before anything is parsed.
inline Bytes fromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) throw std::invalid_argument("odd hex length");
  Bytes out;
  for (std::size_t i = 0; i < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

template <std::size_t N>
std::array<std::uint8_t, N> arrayFromHex(std::string_view hex) {
  const Bytes bytes = fromHex(hex);
  if (bytes.size() != N) throw std::invalid_argument("wrong hex length");
  std::array<std::uint8_t, N> out{};
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return out;
}

// Writes lowercase digits, high nibble first: 0xA5 becomes "a5".
inline std::string toHex(ByteView bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const std::uint8_t b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

inline Bytes randomBytes(std::size_t n) {
  Bytes out(n);
  if (n > 0) randombytes_buf(out.data(), out.size());
  return out;
}

// The function-local static hands every caller a reference to one object. An empty span skips the
// libsodium call.
inline const RandomFill& sodiumRandom() {
  static const RandomFill fill = [](std::span<std::uint8_t> out) {
    if (!out.empty()) randombytes_buf(out.data(), out.size());
  };
  return fill;
}

// Lengths around the block sizes of the primitives (16, 64) plus a few large ones.
inline constexpr std::size_t kInterestingLengths[] = {0,  1,  15, 16,  17,  31,  32,  55,   56,
                                                      63, 64, 65, 111, 127, 128, 129, 1000, 4099};

}  // namespace vireo::crypto::test
