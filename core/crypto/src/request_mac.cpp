/*
 * Seals a payload to an X25519 public key with HPKE base mode, as Base64 of the encapsulated key
 * followed by the AEAD body, and opens such text with a Base64 private key. Both directions also
 * export a secret from the same key schedule under a caller-chosen context. requestMacHex computes
 * an HMAC over a list of strings, keyed by such a secret.
 */
#include "vireo/crypto/request_mac.hpp"

#include <algorithm>

#include "vireo/crypto/base64.hpp"
#include "vireo/crypto/chacha20_poly1305.hpp"
#include "vireo/crypto/hpke.hpp"
#include "vireo/crypto/payload_format.hpp"

namespace vireo::crypto {
namespace {

Digest exported(const hpke::KeySchedule& schedule, std::string_view context) {
  const Bytes secret = hpke::exportSecret(schedule, asBytes(context), 32);
  Digest out{};
  std::copy(secret.begin(), secret.end(), out.begin());
  return out;
}

}  // namespace

std::optional<SealedWithSecret> sealPayloadWithSecret(const X25519Key& recipient, ByteView plaintext,
                                                      const X25519Key& ikmE, std::string_view exporterContext) {
  std::optional<hpke::SenderSetup> setup = hpke::setupBaseSender(recipient, asBytes(kPayloadInfo), ikmE);
  // setupBaseSender can refuse the recipient key, as the tests show for low-order points, and then
  // no text is produced.
  if (!setup) return std::nullopt;
  Bytes sealed(setup->enc.begin(), setup->enc.end());
  const Bytes body = aeadSeal(setup->schedule.key, setup->schedule.baseNonce, {}, plaintext);
  sealed.insert(sealed.end(), body.begin(), body.end());
  // The secret is exported before the setup is wiped below; in the other order it would be derived
  // from zeroed state.
  SealedWithSecret out{base64Encode(sealed), exported(setup->schedule, exporterContext)};
  secureZeroObject(*setup);
  return out;
}

std::optional<OpenedWithSecret> openPayloadWithSecret(std::string_view privateKeyBase64, std::string_view sealedBase64,
                                                      std::string_view exporterContext) {
  std::optional<X25519Key> privateKey = parsePayloadKey(privateKeyBase64);
  if (!privateKey) return std::nullopt;
  std::optional<OpenedWithSecret> out;
  const std::optional<Bytes> sealed = base64Decode(sealedBase64);
  // Shorter input cannot hold both an encapsulated key and a tag; with 32 and 16 bytes the minimum
  // is 48.
  if (sealed && sealed->size() >= hpke::kEncSize + kAeadTagSize) {
    X25519Key enc{};
    std::copy_n(sealed->begin(), hpke::kEncSize, enc.begin());
    if (std::optional<hpke::KeySchedule> schedule = hpke::setupBaseRecipient(enc, *privateKey, asBytes(kPayloadInfo))) {
      if (std::optional<Bytes> plain = aeadOpen(schedule->key, schedule->baseNonce, {}, ByteView(*sealed).subspan(hpke::kEncSize))) {
        out = OpenedWithSecret{std::string(plain->begin(), plain->end()), exported(*schedule, exporterContext)};
        secureZero(*plain);
      }
      secureZeroObject(*schedule);
    }
  }
  // This runs on every path once the key parses, whether or not the payload opened.
  secureZero(*privateKey);
  return out;
}

std::string requestMacHex(const Digest& key, std::initializer_list<std::string_view> parts) {
  Bytes message;
  for (const std::string_view part : parts) {
    const std::uint64_t size = part.size();
    // An 8-byte big-endian length precedes each part, so {"ab","c"} hashes 00..02 a b 00..01 c,
    // which differs from the bytes for {"a","bc"}.
    for (int shift = 56; shift >= 0; shift -= 8) message.push_back(static_cast<std::uint8_t>(size >> shift));
    message.insert(message.end(), part.begin(), part.end());
  }
  const Digest mac = hmacSha256(key, message);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (const std::uint8_t b : mac) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

}  // namespace vireo::crypto
