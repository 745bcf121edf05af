/*
 * Computes SHA-256 in software. A streaming Sha256 object takes input in any chunking through
 * update and buffers a partial 64-byte block; finish pads, emits the big-endian digest and resets
 * the object. sha256 is the one-shot form, hmacSha256 builds its inner and outer hashes on it, and
 * hkdfExtract and hkdfExpand build HKDF on that HMAC.
 */
#include "vireo/crypto/sha256.hpp"

#include <algorithm>
#include <stdexcept>

namespace vireo::crypto {
namespace {

// Per-round constants fixed by the SHA-256 standard; compress adds one in each of its 64 rounds.
constexpr std::array<std::uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
    0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
    0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
    0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
    0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
    0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
    0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
    0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
    0xc67178f2};

constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

std::uint32_t loadBigEndian32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

constexpr std::size_t kBlockSize = 64;

}  // namespace

// Initial hash value fixed by the standard; finish returns the object to this state.
Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab,
             0x5be0cd19} {}

void Sha256::compress(const std::uint8_t* block) {
  std::array<std::uint32_t, 64> w{};
  for (std::size_t i = 0; i < 16; ++i) w[i] = loadBigEndian32(block + 4 * i);
  for (std::size_t i = 16; i < 64; ++i) {
    const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  std::uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
  for (std::size_t i = 0; i < 64; ++i) {
    const std::uint32_t s1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
    const std::uint32_t choose = (e & f) ^ (~e & g);
    const std::uint32_t t1 = h + s1 + choose + kRoundConstants[i] + w[i];
    const std::uint32_t s0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
    const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
    const std::uint32_t t2 = s0 + majority;
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
  state_[5] += f;
  state_[6] += g;
  state_[7] += h;
}

void Sha256::update(ByteView data) {
  totalBytes_ += data.size();
  std::size_t offset = 0;
  // A partial block is topped up first; if this chunk cannot fill it, everything is buffered and
  // nothing is compressed. Example: with 60 bytes buffered and 10 arriving, 4 complete the block,
  // it is compressed, and the other 6 start a new buffer.
  if (buffered_ > 0) {
    while (buffered_ < kBlockSize && offset < data.size()) buffer_[buffered_++] = data[offset++];
    if (buffered_ < kBlockSize) return;
    compress(buffer_.data());
    buffered_ = 0;
  }
  // Whole blocks are compressed straight from the input; a tail under 64 bytes waits in the buffer
  // for the next update or finish.
  for (; offset + kBlockSize <= data.size(); offset += kBlockSize) compress(data.data() + offset);
  while (offset < data.size()) buffer_[buffered_++] = data[offset++];
}

Digest Sha256::finish() {
  const std::uint64_t bitLength = totalBytes_ * 8;
  buffer_[buffered_++] = 0x80;
  // The 0x80 byte and the 8-byte length must share a block. If more than 56 bytes are now
  // buffered, this block is zero-filled and compressed, and the length goes in a new block. A
  // 55-byte message reaches 56 and needs one block; a 56-byte message reaches 57 and needs two.
  if (buffered_ > kBlockSize - 8) {
    while (buffered_ < kBlockSize) buffer_[buffered_++] = 0;
    compress(buffer_.data());
    buffered_ = 0;
  }
  while (buffered_ < kBlockSize - 8) buffer_[buffered_++] = 0;
  for (int i = 7; i >= 0; --i) buffer_[buffered_++] = static_cast<std::uint8_t>(bitLength >> (8 * i));
  compress(buffer_.data());

  Digest out{};
  for (std::size_t i = 0; i < 8; ++i) {
    out[4 * i] = static_cast<std::uint8_t>(state_[i] >> 24);
    out[4 * i + 1] = static_cast<std::uint8_t>(state_[i] >> 16);
    out[4 * i + 2] = static_cast<std::uint8_t>(state_[i] >> 8);
    out[4 * i + 3] = static_cast<std::uint8_t>(state_[i]);
  }
  // The buffered input is wiped and the object reset, so it can hash a new message with no trace
  // of the old one.
  secureZero(buffer_);
  *this = Sha256();
  return out;
}

Digest sha256(ByteView data) {
  Sha256 hash;
  hash.update(data);
  return hash.finish();
}

Digest hmacSha256(ByteView key, ByteView message) {
  std::array<std::uint8_t, kBlockSize> block{};
  // A key longer than one block is replaced by its 32-byte hash; a shorter key, or one of exactly
  // 64 bytes, is used as is and zero-padded to 64.
  if (key.size() > kBlockSize) {
    const Digest hashedKey = sha256(key);
    std::copy(hashedKey.begin(), hashedKey.end(), block.begin());
  } else {
    std::copy(key.begin(), key.end(), block.begin());
  }
  std::array<std::uint8_t, kBlockSize> pad{};
  // Inner pass: key block XOR 0x36, then the message. Outer pass: key block XOR 0x5c, then the
  // inner digest.
  for (std::size_t i = 0; i < kBlockSize; ++i) pad[i] = block[i] ^ 0x36;
  Sha256 inner;
  inner.update(pad);
  inner.update(message);
  const Digest innerDigest = inner.finish();

  for (std::size_t i = 0; i < kBlockSize; ++i) pad[i] = block[i] ^ 0x5c;
  Sha256 outer;
  outer.update(pad);
  outer.update(innerDigest);
  secureZero(block);
  secureZero(pad);
  return outer.finish();
}

Digest hkdfExtract(ByteView salt, ByteView ikm) {
  // An absent salt is HashLen zero bytes, which HMAC pads to the same block
  // as an empty key.
  return hmacSha256(salt, ikm);
}

Bytes hkdfExpand(ByteView prk, ByteView info, std::size_t length) {
  // The counter is one byte, so at most 255 HMAC blocks of 32 bytes, 8160 bytes in all, can be
  // produced.
  if (length > 255 * 32) throw std::invalid_argument("hkdfExpand: output too long");
  Bytes out;
  out.reserve(length);
  Bytes message;
  Digest previous{};
  // Each block is HMAC(prk, previous block | info | counter), with no previous block the first
  // time, and the last block is cut to fit. For 42 bytes, counter 1 gives 32 bytes and counter 2
  // gives 32, of which 10 are kept.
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
