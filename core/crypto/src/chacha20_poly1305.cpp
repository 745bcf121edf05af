/*
 * Implements the ChaCha20-Poly1305 AEAD in portable code. chachaBlock makes 64-byte keystream
 * blocks, chacha20Xor applies them from a given counter, and Poly1305 accumulates a MAC over
 * 16-byte blocks. aeadSeal and aeadOpen share one path: the block at counter 0 gives the one-time
 * MAC key, counters from 1 encrypt, and aeadTag authenticates the aad and the ciphertext, each
 * zero-padded to 16 bytes, and then both lengths. Temporaries that hold key material are wiped
 * after use.
 */
#include "vireo/crypto/chacha20_poly1305.hpp"

#include <algorithm>

namespace vireo::crypto {
namespace {

std::uint32_t load32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void store32(std::uint8_t* p, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(x >> (8 * i));
}

// n must be 1 to 31, since a shift by 32 is undefined; callers pass only 7, 8, 12 and 16.
constexpr std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void quarterRound(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d) {
  a += b; d ^= a; d = rotl(d, 16);
  c += d; b ^= c; b = rotl(b, 12);
  a += b; d ^= a; d = rotl(d, 8);
  c += d; b ^= c; b = rotl(b, 7);
}

using Block = std::array<std::uint8_t, 64>;

// State words: four fixed constants, eight little-endian key words, the counter, and three nonce
// words. Ten column-plus-diagonal double rounds give 20 rounds. The input is then added back word
// by word.
Block chachaBlock(const ChaChaKey& key, const ChaChaNonce& nonce, std::uint32_t counter) {
  std::array<std::uint32_t, 16> input{0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
  for (std::size_t i = 0; i < 8; ++i) input[4 + i] = load32(key.data() + 4 * i);
  input[12] = counter;
  for (std::size_t i = 0; i < 3; ++i) input[13 + i] = load32(nonce.data() + 4 * i);

  std::array<std::uint32_t, 16> x = input;
  for (int round = 0; round < 10; ++round) {
    quarterRound(x[0], x[4], x[8], x[12]);
    quarterRound(x[1], x[5], x[9], x[13]);
    quarterRound(x[2], x[6], x[10], x[14]);
    quarterRound(x[3], x[7], x[11], x[15]);
    quarterRound(x[0], x[5], x[10], x[15]);
    quarterRound(x[1], x[6], x[11], x[12]);
    quarterRound(x[2], x[7], x[8], x[13]);
    quarterRound(x[3], x[4], x[9], x[14]);
  }
  Block out{};
  for (std::size_t i = 0; i < 16; ++i) store32(out.data() + 4 * i, x[i] + input[i]);
  return out;
}

// Poly1305 in five 26-bit limbs: portable, and 64-bit products only.
class Poly1305 {
 public:
  // Splits r into 26-bit limbs from overlapping loads. Limb 1 starts at bit 26, which is bit 2 of
  // byte 3, hence offset 3 and shift 2. The masks also clear the bits of r that must be zero. Key
  // bytes 16 to 31 are the pad.
  explicit Poly1305(const std::array<std::uint8_t, 32>& key) {
    r_[0] = load32(key.data()) & 0x3ffffff;
    r_[1] = (load32(key.data() + 3) >> 2) & 0x3ffff03;
    r_[2] = (load32(key.data() + 6) >> 4) & 0x3ffc0ff;
    r_[3] = (load32(key.data() + 9) >> 6) & 0x3f03fff;
    r_[4] = (load32(key.data() + 12) >> 8) & 0x00fffff;
    for (std::size_t i = 0; i < 4; ++i) pad_[i] = load32(key.data() + 16 + 4 * i);
  }

  // Completes a partial block first, returning if it is still short, then processes whole blocks
  // and buffers the tail. Example: 5 buffered plus 30 new bytes fills one block with 11, processes
  // 16 more, and leaves 3.
  void update(ByteView data) {
    std::size_t offset = 0;
    if (buffered_ > 0) {
      const std::size_t take = std::min(kBlock - buffered_, data.size());
      std::copy_n(data.begin(), take, buffer_.begin() + static_cast<std::ptrdiff_t>(buffered_));
      buffered_ += take;
      offset = take;
      if (buffered_ < kBlock) return;
      block(buffer_.data(), 1u << 24);
      buffered_ = 0;
    }
    for (; offset + kBlock <= data.size(); offset += kBlock) block(data.data() + offset, 1u << 24);
    const std::size_t rest = data.size() - offset;
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset), rest, buffer_.begin());
    buffered_ = rest;
  }

  // Zero bytes up to the next 16-byte boundary, as the AEAD's MAC input needs.
  void padToBlock() {
    // Already on a boundary, so no all-zero block is added.
    if (buffered_ == 0) return;
    std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(buffered_), buffer_.end(), 0);
    block(buffer_.data(), 1u << 24);
    buffered_ = 0;
  }

  Poly1305Tag finish() {
    // A short final block gets an explicit 1 byte and highBit 0. Full blocks get their 2^128 bit
    // from highBit instead.
    if (buffered_ > 0) {
      buffer_[buffered_] = 1;
      std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(buffered_) + 1, buffer_.end(), 0);
      block(buffer_.data(), 0);
    }
    std::uint32_t h0 = h_[0], h1 = h_[1], h2 = h_[2], h3 = h_[3], h4 = h_[4];
    // Full carry pass. The carry out of limb 4 re-enters limb 0 times 5, because 2^130 is
    // congruent to 5 modulo p.
    std::uint32_t c = h1 >> 26; h1 &= 0x3ffffff;
    h2 += c; c = h2 >> 26; h2 &= 0x3ffffff;
    h3 += c; c = h3 >> 26; h3 &= 0x3ffffff;
    h4 += c; c = h4 >> 26; h4 &= 0x3ffffff;
    h0 += c * 5; c = h0 >> 26; h0 &= 0x3ffffff;
    h1 += c;

    // g = h + 5 - 2^130; use g when it is not negative, i.e. when h >= p.
    std::uint32_t g0 = h0 + 5; c = g0 >> 26; g0 &= 0x3ffffff;
    std::uint32_t g1 = h1 + c; c = g1 >> 26; g1 &= 0x3ffffff;
    std::uint32_t g2 = h2 + c; c = g2 >> 26; g2 &= 0x3ffffff;
    std::uint32_t g3 = h3 + c; c = g3 >> 26; g3 &= 0x3ffffff;
    std::uint32_t g4 = h4 + c - (1u << 26);
    // If g went negative, its top bit makes useG 0 and h is kept. Otherwise useG is all ones and g
    // is taken, without a branch.
    std::uint32_t useG = (g4 >> 31) - 1;
    h0 = (h0 & ~useG) | (g0 & useG);
    h1 = (h1 & ~useG) | (g1 & useG);
    h2 = (h2 & ~useG) | (g2 & useG);
    h3 = (h3 & ~useG) | (g3 & useG);
    h4 = (h4 & ~useG) | (g4 & useG);

    // Packs the value into four 32-bit words, dropping bits above 2^128. The pad is then added
    // with carry, modulo 2^128.
    const std::uint32_t w0 = h0 | (h1 << 26);
    const std::uint32_t w1 = (h1 >> 6) | (h2 << 20);
    const std::uint32_t w2 = (h2 >> 12) | (h3 << 14);
    const std::uint32_t w3 = (h3 >> 18) | (h4 << 8);
    std::uint64_t f = static_cast<std::uint64_t>(w0) + pad_[0];
    Poly1305Tag tag{};
    store32(tag.data(), static_cast<std::uint32_t>(f));
    f = static_cast<std::uint64_t>(w1) + pad_[1] + (f >> 32);
    store32(tag.data() + 4, static_cast<std::uint32_t>(f));
    f = static_cast<std::uint64_t>(w2) + pad_[2] + (f >> 32);
    store32(tag.data() + 8, static_cast<std::uint32_t>(f));
    f = static_cast<std::uint64_t>(w3) + pad_[3] + (f >> 32);
    store32(tag.data() + 12, static_cast<std::uint32_t>(f));
    return tag;
  }

  ~Poly1305() {
    secureZeroObject(r_);
    secureZeroObject(h_);
    secureZeroObject(pad_);
    secureZero(buffer_);
  }

  // Without copies, the key and accumulator live in one object, which the destructor wipes.
  Poly1305(const Poly1305&) = delete;
  Poly1305& operator=(const Poly1305&) = delete;

 private:
  static constexpr std::size_t kBlock = 16;

  // Adds a block to h and multiplies by r modulo 2^130 - 5. highBit 1<<24 in limb 4 is bit 128.
  // Overflow past 2^130 is folded in through s = 5 * r, and five such products fit in 64 bits.
  void block(const std::uint8_t* m, std::uint32_t highBit) {
    const std::uint64_t r0 = r_[0], r1 = r_[1], r2 = r_[2], r3 = r_[3], r4 = r_[4];
    const std::uint64_t s1 = r1 * 5, s2 = r2 * 5, s3 = r3 * 5, s4 = r4 * 5;
    const std::uint64_t h0 = h_[0] + (load32(m) & 0x3ffffff);
    const std::uint64_t h1 = h_[1] + ((load32(m + 3) >> 2) & 0x3ffffff);
    const std::uint64_t h2 = h_[2] + ((load32(m + 6) >> 4) & 0x3ffffff);
    const std::uint64_t h3 = h_[3] + ((load32(m + 9) >> 6) & 0x3ffffff);
    const std::uint64_t h4 = h_[4] + ((load32(m + 12) >> 8) | highBit);

    std::uint64_t d0 = h0 * r0 + h1 * s4 + h2 * s3 + h3 * s2 + h4 * s1;
    std::uint64_t d1 = h0 * r1 + h1 * r0 + h2 * s4 + h3 * s3 + h4 * s2;
    std::uint64_t d2 = h0 * r2 + h1 * r1 + h2 * r0 + h3 * s4 + h4 * s3;
    std::uint64_t d3 = h0 * r3 + h1 * r2 + h2 * r1 + h3 * r0 + h4 * s4;
    std::uint64_t d4 = h0 * r4 + h1 * r3 + h2 * r2 + h3 * r1 + h4 * r0;

    d1 += d0 >> 26;
    d2 += d1 >> 26;
    d3 += d2 >> 26;
    d4 += d3 >> 26;
    std::uint64_t n0 = (d0 & 0x3ffffff) + (d4 >> 26) * 5;
    h_[1] = static_cast<std::uint32_t>((d1 & 0x3ffffff) + (n0 >> 26));
    h_[0] = static_cast<std::uint32_t>(n0 & 0x3ffffff);
    h_[2] = static_cast<std::uint32_t>(d2 & 0x3ffffff);
    h_[3] = static_cast<std::uint32_t>(d3 & 0x3ffffff);
    h_[4] = static_cast<std::uint32_t>(d4 & 0x3ffffff);
  }

  std::uint32_t r_[5]{};
  std::uint32_t h_[5]{};
  std::uint32_t pad_[4]{};
  std::array<std::uint8_t, kBlock> buffer_{};
  std::size_t buffered_ = 0;
};

// Uses the first 32 bytes of the counter-0 block; the rest is wiped and never encrypts data.
std::array<std::uint8_t, 32> oneTimeKey(const ChaChaKey& key, const ChaChaNonce& nonce) {
  Block block = chachaBlock(key, nonce, 0);
  std::array<std::uint8_t, 32> otk{};
  std::copy_n(block.begin(), otk.size(), otk.begin());
  secureZero(block);
  return otk;
}

// Example: empty aad and 20 ciphertext bytes give one full block, then 4 bytes padded to 16, then
// a length block with 0 in bytes 0 to 7 and 20 in byte 8.
Poly1305Tag aeadTag(const std::array<std::uint8_t, 32>& otk, ByteView aad, ByteView ciphertext) {
  Poly1305 mac(otk);
  mac.update(aad);
  mac.padToBlock();
  mac.update(ciphertext);
  mac.padToBlock();
  std::array<std::uint8_t, 16> lengths{};
  for (int i = 0; i < 8; ++i) {
    lengths[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(aad.size()) >> (8 * i));
    lengths[static_cast<std::size_t>(8 + i)] =
        static_cast<std::uint8_t>(static_cast<std::uint64_t>(ciphertext.size()) >> (8 * i));
  }
  mac.update(lengths);
  return mac.finish();
}

}  // namespace

void chacha20Xor(const ChaChaKey& key, const ChaChaNonce& nonce, std::uint32_t counter,
                 std::span<std::uint8_t> data) {
  // From the AEAD, 100 bytes use counter 1 for bytes 0 to 63 and counter 2 for the last 36.
  for (std::size_t offset = 0; offset < data.size(); offset += 64, ++counter) {
    Block stream = chachaBlock(key, nonce, counter);
    const std::size_t n = std::min<std::size_t>(64, data.size() - offset);
    for (std::size_t i = 0; i < n; ++i) data[offset + i] ^= stream[i];
    secureZero(stream);
  }
}

Poly1305Tag poly1305(const std::array<std::uint8_t, 32>& oneTimeKey, ByteView message) {
  Poly1305 mac(oneTimeKey);
  mac.update(message);
  return mac.finish();
}

Bytes aeadSeal(const ChaChaKey& key, const ChaChaNonce& nonce, ByteView aad,
               ByteView plaintext) {
  Bytes out(plaintext.begin(), plaintext.end());
  chacha20Xor(key, nonce, 1, out);
  auto otk = oneTimeKey(key, nonce);
  const Poly1305Tag tag = aeadTag(otk, aad, out);
  secureZero(otk);
  out.insert(out.end(), tag.begin(), tag.end());
  return out;
}

std::optional<Bytes> aeadOpen(const ChaChaKey& key, const ChaChaNonce& nonce, ByteView aad,
                              ByteView sealed) {
  // Input shorter than a tag is rejected. Exactly 16 bytes opens to an empty plaintext if the tag
  // matches.
  if (sealed.size() < kAeadTagSize) return std::nullopt;
  const ByteView ciphertext = sealed.first(sealed.size() - kAeadTagSize);
  const ByteView tag = sealed.last(kAeadTagSize);
  auto otk = oneTimeKey(key, nonce);
  const Poly1305Tag expected = aeadTag(otk, aad, ciphertext);
  secureZero(otk);
  // Decryption happens only after a constant-time tag match.
  if (!constantTimeEqual(expected, tag)) return std::nullopt;
  Bytes plaintext(ciphertext.begin(), ciphertext.end());
  chacha20Xor(key, nonce, 1, plaintext);
  return plaintext;
}

}  // namespace vireo::crypto
