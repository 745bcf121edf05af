/*
 * Implements single-shot HPKE base mode for one suite. Every derivation goes through
 * labeledExtract and labeledExpand, which prefix "HPKE-v1" and a suite id to the HKDF inputs. The
 * sender derives an ephemeral pair from ikmE and runs X25519 against the recipient key;
 * extractAndExpand turns that result into the shared secret. keySchedule then derives the AEAD
 * key, base nonce and exporter secret. The recipient recomputes the same values from enc and its
 * private key.
 */
#include "vireo/crypto/hpke.hpp"

#include <algorithm>
#include <string_view>

namespace vireo::crypto::hpke {
namespace {

// KEM 0x0020 DHKEM(X25519, HKDF-SHA256); KDF 0x0001 HKDF-SHA256;
// AEAD 0x0003 ChaCha20-Poly1305.
constexpr std::uint8_t kKemSuite[] = {'K', 'E', 'M', 0x00, 0x20};
// Suite id for the key schedule: the KEM, KDF and AEAD ids, two big-endian bytes each.
constexpr std::uint8_t kHpkeSuite[] = {'H', 'P', 'K', 'E', 0x00, 0x20, 0x00, 0x01, 0x00, 0x03};
constexpr std::string_view kVersionLabel = "HPKE-v1";
constexpr std::uint8_t kModeBase = 0x00;

void append(Bytes& out, ByteView data) { out.insert(out.end(), data.begin(), data.end()); }
void append(Bytes& out, std::string_view text) { append(out, asBytes(text)); }

Digest labeledExtract(ByteView suite, ByteView salt, std::string_view label, ByteView ikm) {
  Bytes labeled;
  append(labeled, kVersionLabel);
  append(labeled, suite);
  append(labeled, label);
  append(labeled, ikm);
  Digest prk = hkdfExtract(salt, labeled);
  secureZero(labeled);
  return prk;
}

Bytes labeledExpand(ByteView suite, ByteView prk, std::string_view label, ByteView info,
                    std::size_t length) {
  // Prefixed by the output length as two big-endian bytes, so 32 gives 0x00 0x20.
  Bytes labeled{static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
  append(labeled, kVersionLabel);
  append(labeled, suite);
  append(labeled, label);
  append(labeled, info);
  return hkdfExpand(prk, labeled, length);
}

// Copies the first N bytes and wipes the vector; every caller passes exactly N bytes.
template <std::size_t N>
std::array<std::uint8_t, N> toArray(Bytes bytes) {
  std::array<std::uint8_t, N> out{};
  std::copy_n(bytes.begin(), N, out.begin());
  secureZero(bytes);
  return out;
}

bool isAllZero(const X25519Key& value) {
  // ORs every byte with no early exit, so timing does not depend on which byte is non-zero.
  std::uint8_t any = 0;
  for (const std::uint8_t b : value) any |= b;
  return any == 0;
}

// ExtractAndExpand of the DHKEM, with kem_context = enc || pkR.
Digest extractAndExpand(const X25519Key& dh, const X25519Key& enc, const X25519Key& recipientPublic) {
  const Digest eaePrk = labeledExtract(kKemSuite, {}, "eae_prk", dh);
  Bytes kemContext(enc.begin(), enc.end());
  append(kemContext, recipientPublic);
  return toArray<32>(labeledExpand(kKemSuite, eaePrk, "shared_secret", kemContext, 32));
}

KeySchedule keySchedule(const Digest& sharedSecret, ByteView info) {
  // Base mode has no PSK, so the PSK id hash is over empty input.
  const Digest pskIdHash = labeledExtract(kHpkeSuite, {}, "psk_id_hash", {});
  const Digest infoHash = labeledExtract(kHpkeSuite, {}, "info_hash", info);
  Bytes context{kModeBase};
  append(context, pskIdHash);
  append(context, infoHash);
  // The shared secret is the salt, and the input keying material is empty.
  Digest secret = labeledExtract(kHpkeSuite, sharedSecret, "secret", {});
  KeySchedule schedule{toArray<32>(labeledExpand(kHpkeSuite, secret, "key", context, 32)),
                       toArray<12>(labeledExpand(kHpkeSuite, secret, "base_nonce", context, 12)),
                       toArray<32>(labeledExpand(kHpkeSuite, secret, "exp", context, 32))};
  secureZero(secret);
  return schedule;
}

}  // namespace

KemKeyPair deriveKeyPair(ByteView ikm) {
  Digest dkpPrk = labeledExtract(kKemSuite, {}, "dkp_prk", ikm);
  // The expanded bytes are the scalar as they are; x25519Base clamps it.
  KemKeyPair pair{toArray<32>(labeledExpand(kKemSuite, dkpPrk, "sk", {}, 32)), {}};
  pair.publicKey = x25519Base(pair.privateKey);
  secureZero(dkpPrk);
  return pair;
}

std::optional<SenderSetup> setupBaseSender(const X25519Key& recipientPublic, ByteView info,
                                           ByteView ikmE) {
  KemKeyPair ephemeral = deriveKeyPair(ikmE);
  X25519Key dh = x25519(ephemeral.privateKey, recipientPublic);
  secureZero(ephemeral.privateKey);
  // An all-zero result means recipientPublic has low order.
  if (isAllZero(dh)) return std::nullopt;
  SenderSetup setup{ephemeral.publicKey, extractAndExpand(dh, ephemeral.publicKey, recipientPublic), {}};
  secureZero(dh);
  setup.schedule = keySchedule(setup.sharedSecret, info);
  return setup;
}

std::optional<KeySchedule> setupBaseRecipient(const X25519Key& enc,
                                              const X25519Key& recipientPrivate, ByteView info) {
  X25519Key dh = x25519(recipientPrivate, enc);
  if (isAllZero(dh)) return std::nullopt;
  // kem_context needs pkR, so it is recomputed from the private key.
  Digest sharedSecret = extractAndExpand(dh, enc, x25519Base(recipientPrivate));
  secureZero(dh);
  KeySchedule schedule = keySchedule(sharedSecret, info);
  secureZero(sharedSecret);
  return schedule;
}

std::optional<Bytes> seal(const X25519Key& recipientPublic, ByteView info, ByteView aad,
                          ByteView plaintext, ByteView ikmE) {
  std::optional<SenderSetup> setup = setupBaseSender(recipientPublic, info, ikmE);
  if (!setup) return std::nullopt;
  Bytes out(setup->enc.begin(), setup->enc.end());
  // Sequence 0, so the base nonce is used unchanged.
  append(out, aeadSeal(setup->schedule.key, setup->schedule.baseNonce, aad, plaintext));
  secureZeroObject(*setup);
  return out;
}

std::optional<Bytes> open(const X25519Key& recipientPrivate, ByteView info, ByteView aad,
                          ByteView sealed) {
  // At least 48 bytes: 32 of enc plus 16 of tag.
  if (sealed.size() < kEncSize + kAeadTagSize) return std::nullopt;
  X25519Key enc{};
  std::copy_n(sealed.begin(), kEncSize, enc.begin());
  std::optional<KeySchedule> schedule = setupBaseRecipient(enc, recipientPrivate, info);
  if (!schedule) return std::nullopt;
  std::optional<Bytes> plaintext =
      aeadOpen(schedule->key, schedule->baseNonce, aad, sealed.subspan(kEncSize));
  secureZeroObject(*schedule);
  return plaintext;
}

Bytes exportSecret(const KeySchedule& schedule, ByteView exporterContext, std::size_t length) {
  // Deterministic: the same schedule, context and length always give the same bytes.
  return labeledExpand(kHpkeSuite, schedule.exporterSecret, "sec", exporterContext, length);
}

}  // namespace vireo::crypto::hpke
