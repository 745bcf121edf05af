// Field arithmetic modulo p = 2^255 - 19 in five 51-bit limbs, and the
// Montgomery ladder. No branch or memory index depends on secret data.
// The 128-bit products are native on 64-bit hosts; for WebAssembly the
// compiler lowers them to 64-bit multiplies, which measured faster there
// than a ten-limb 25.5-bit layout.
#include "vireo/crypto/x25519.hpp"

#include "vireo/crypto/bytes.hpp"

namespace vireo::crypto {
namespace {

__extension__ typedef unsigned __int128 Uint128;

// Each limb holds 51 bits and limb i has weight 2^(51i), so five limbs cover 255 bits.
constexpr std::uint64_t kMask51 = (std::uint64_t{1} << 51) - 1;

struct Fe {
  std::uint64_t v[5];
};

std::uint64_t load64(const std::uint8_t* p) {
  std::uint64_t r = 0;
  for (int i = 7; i >= 0; --i) r = (r << 8) | p[i];
  return r;
}

void store64(std::uint8_t* p, std::uint64_t x) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(x >> (8 * i));
}

// Limbs start at bits 0, 51, 102, 153 and 204, read from bytes 0, 6, 12, 19 and 24 and shifted
// right by 0, 3, 6, 1 and 12.
Fe feFromBytes(const X25519Key& s) {
  // The top bit of the u-coordinate is ignored.
  return Fe{{load64(s.data()) & kMask51, (load64(s.data() + 6) >> 3) & kMask51,
             (load64(s.data() + 12) >> 6) & kMask51, (load64(s.data() + 19) >> 1) & kMask51,
             (load64(s.data() + 24) >> 12) & kMask51}};
}

// One carry pass moves bits above 51 up one limb. The top limb's overflow wraps into limb 0 times
// 19, since 2^255 is 19 modulo p. Limb 0 can exceed 51 bits again afterwards, which is why
// feToBytes runs the pass twice.
void feCarry(Fe& h) {
  for (int i = 0; i < 4; ++i) {
    h.v[i + 1] += h.v[i] >> 51;
    h.v[i] &= kMask51;
  }
  h.v[0] += 19 * (h.v[4] >> 51);
  h.v[4] &= kMask51;
}

X25519Key feToBytes(Fe h) {
  feCarry(h);
  feCarry(h);
  // Now h < 2^255 + small; subtract p once when h >= p.
  std::uint64_t q = (h.v[0] + 19) >> 51;
  for (int i = 1; i < 5; ++i) q = (h.v[i] + q) >> 51;
  // q is 1 exactly when h + 19 reaches 2^255, that is when h >= p. For h = p, limb 0 is 2^51 - 19
  // and the rest are 2^51 - 1; each step carries 1, so q = 1, and adding 19 and dropping bit 255
  // leaves 0.
  h.v[0] += 19 * q;
  for (int i = 0; i < 4; ++i) {
    h.v[i + 1] += h.v[i] >> 51;
    h.v[i] &= kMask51;
  }
  h.v[4] &= kMask51;

  X25519Key out{};
  store64(out.data(), h.v[0] | (h.v[1] << 51));
  store64(out.data() + 8, (h.v[1] >> 13) | (h.v[2] << 38));
  store64(out.data() + 16, (h.v[2] >> 26) | (h.v[3] << 25));
  store64(out.data() + 24, (h.v[3] >> 39) | (h.v[4] << 12));
  return out;
}

Fe feAdd(const Fe& a, const Fe& b) {
  Fe r{};
  // No carry is done here; the sums can pass 51 bits and are reduced by the feMul, feSquare or
  // feSub that consumes them.
  for (int i = 0; i < 5; ++i) r.v[i] = a.v[i] + b.v[i];
  return r;
}

// a - b + 4p keeps every limb positive for inputs below 2^53.
Fe feSub(const Fe& a, const Fe& b) {
  constexpr std::uint64_t fourP0 = 0x1fffffffffffb4;  // 4 * (2^51 - 19)
  constexpr std::uint64_t fourPi = 0x1ffffffffffffc;  // 4 * (2^51 - 1)
  Fe r{{a.v[0] + fourP0 - b.v[0], a.v[1] + fourPi - b.v[1], a.v[2] + fourPi - b.v[2],
        a.v[3] + fourPi - b.v[3], a.v[4] + fourPi - b.v[4]}};
  feCarry(r);
  return r;
}

Fe feMul(const Fe& a, const Fe& b) {
  // Products whose weight reaches 2^255 wrap to lower limbs with a factor 19, so b's upper limbs
  // are premultiplied by 19 once. Each t sums five 128-bit products.
  const std::uint64_t b1 = b.v[1] * 19, b2 = b.v[2] * 19, b3 = b.v[3] * 19, b4 = b.v[4] * 19;
  const auto m = [](std::uint64_t x, std::uint64_t y) { return static_cast<Uint128>(x) * y; };
  Uint128 t0 = m(a.v[0], b.v[0]) + m(a.v[1], b4) + m(a.v[2], b3) + m(a.v[3], b2) + m(a.v[4], b1);
  Uint128 t1 = m(a.v[0], b.v[1]) + m(a.v[1], b.v[0]) + m(a.v[2], b4) + m(a.v[3], b3) + m(a.v[4], b2);
  Uint128 t2 = m(a.v[0], b.v[2]) + m(a.v[1], b.v[1]) + m(a.v[2], b.v[0]) + m(a.v[3], b4) + m(a.v[4], b3);
  Uint128 t3 = m(a.v[0], b.v[3]) + m(a.v[1], b.v[2]) + m(a.v[2], b.v[1]) + m(a.v[3], b.v[0]) + m(a.v[4], b4);
  Uint128 t4 = m(a.v[0], b.v[4]) + m(a.v[1], b.v[3]) + m(a.v[2], b.v[2]) + m(a.v[3], b.v[1]) + m(a.v[4], b.v[0]);

  Fe r{};
  // Carries run through t0 to t4 in order. The carry out of t4 folds into limb 0 times 19, and
  // limb 0's own carry goes into limb 1 without masking.
  t1 += t0 >> 51;
  r.v[0] = static_cast<std::uint64_t>(t0) & kMask51;
  t2 += t1 >> 51;
  r.v[1] = static_cast<std::uint64_t>(t1) & kMask51;
  t3 += t2 >> 51;
  r.v[2] = static_cast<std::uint64_t>(t2) & kMask51;
  t4 += t3 >> 51;
  r.v[3] = static_cast<std::uint64_t>(t3) & kMask51;
  r.v[4] = static_cast<std::uint64_t>(t4) & kMask51;
  const Uint128 low = static_cast<Uint128>(r.v[0]) + (t4 >> 51) * 19;
  r.v[0] = static_cast<std::uint64_t>(low) & kMask51;
  r.v[1] += static_cast<std::uint64_t>(low >> 51);
  return r;
}

Fe feSquare(const Fe& a) { return feMul(a, a); }

Fe feMulSmall(const Fe& a, std::uint64_t k) {
  Fe r{};
  Uint128 carry = 0;
  for (int i = 0; i < 5; ++i) {
    const Uint128 t = static_cast<Uint128>(a.v[i]) * k + carry;
    r.v[i] = static_cast<std::uint64_t>(t) & kMask51;
    carry = t >> 51;
  }
  // The carry out of the top limb has weight 2^255 and wraps into limb 0 times 19.
  r.v[0] += static_cast<std::uint64_t>(carry) * 19;
  return r;
}

// z^(p-2). The exponent is public, so the branch below leaks nothing.
Fe feInvert(const Fe& z) {
  Fe r{{1, 0, 0, 0, 0}};
  for (int bit = 254; bit >= 0; --bit) {
    r = feSquare(r);
    // p - 2 = 2^255 - 21: every bit is set except bits 2 and 4.
    if (bit != 2 && bit != 4) r = feMul(r, z);
  }
  return r;
}

void feConditionalSwap(Fe& a, Fe& b, std::uint64_t swap) {
  // swap must be 0 or 1. Here 0 - 1 gives all ones, which exchanges every limb through XOR, while
  // 0 leaves both untouched, with no branch on the value.
  const std::uint64_t mask = 0 - swap;
  for (int i = 0; i < 5; ++i) {
    const std::uint64_t x = mask & (a.v[i] ^ b.v[i]);
    a.v[i] ^= x;
    b.v[i] ^= x;
  }
}

}  // namespace

X25519Key x25519(const X25519Key& scalar, const X25519Key& uCoordinate) {
  X25519Key k = scalar;
  // The scalar is clamped: the low three bits and bit 255 are cleared and bit 254 is set, so the
  // ladder below always starts from bit 254.
  k[0] &= 248;
  k[31] &= 127;
  k[31] |= 64;

  const Fe x1 = feFromBytes(uCoordinate);
  // (x2, z2) starts as the point at infinity and (x3, z3) as the input point; each step keeps
  // their difference equal to the input.
  Fe x2{{1, 0, 0, 0, 0}}, z2{{0, 0, 0, 0, 0}}, x3 = x1, z3{{1, 0, 0, 0, 0}};
  std::uint64_t swap = 0;
  for (int t = 254; t >= 0; --t) {
    const std::uint64_t bit = (k[static_cast<std::size_t>(t >> 3)] >> (t & 7)) & 1;
    // swap holds the previous bit, so the pair is exchanged only when this bit differs from it,
    // and the swap still pending after the last bit is applied after the loop.
    swap ^= bit;
    feConditionalSwap(x2, x3, swap);
    feConditionalSwap(z2, z3, swap);
    swap = bit;

    const Fe a = feAdd(x2, z2);
    const Fe aa = feSquare(a);
    const Fe b = feSub(x2, z2);
    const Fe bb = feSquare(b);
    const Fe e = feSub(aa, bb);
    const Fe c = feAdd(x3, z3);
    const Fe d = feSub(x3, z3);
    const Fe da = feMul(d, a);
    const Fe cb = feMul(c, b);
    x3 = feSquare(feAdd(da, cb));
    z3 = feMul(x1, feSquare(feSub(da, cb)));
    x2 = feMul(aa, bb);
    z2 = feMul(e, feAdd(aa, feMulSmall(e, 121665)));
  }
  feConditionalSwap(x2, x3, swap);
  feConditionalSwap(z2, z3, swap);
  secureZero(k);
  // The result is converted back to a u-coordinate by multiplying by z2^(p-2). When z2 is zero
  // that power is zero too, so the output is all zeros.
  return feToBytes(feMul(x2, feInvert(z2)));
}

X25519Key x25519Base(const X25519Key& scalar) {
  X25519Key base{};
  // The base point has u = 9.
  base[0] = 9;
  return x25519(scalar, base);
}

}  // namespace vireo::crypto
