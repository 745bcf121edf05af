/*
 * Tests the Base64 payload cipher and the helpers around it. Texts of many kinds must round-trip,
 * each encryption must use fresh randomness, and altered, truncated, extended or foreign
 * ciphertexts must be refused. Further tests cover key parsing and key errors, output that depends
 * only on the given random source, the exported secret shared by sender and recipient, the
 * length-prefixed request MAC and lower-case SHA-256 hex.
 */
#include "vireo/crypto/payload_cipher.hpp"

#include <gtest/gtest.h>

#include <set>

#include "test_support.hpp"
#include "vireo/crypto/base64.hpp"
#include "vireo/crypto/payload_format.hpp"
#include "vireo/crypto/request_mac.hpp"

namespace vireo::crypto {
namespace {

using test::sodiumRandom;

class PayloadCipher : public ::testing::Test {
 protected:
  // Each test gets its own key pair, drawn from sodiumRandom.
  KeyPair keys = generateKeyPair(sodiumRandom());
};

TEST_F(PayloadCipher, RoundTripsTexts) {
  std::string binary(300, '\0');
  // Holds every byte value 0 to 255, then 0 to 43 again, including NUL.
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i);
  const std::string texts[] = {
      "",
      "hello",
      "{\"time\":1765800000000,\"au\":\"p@ss w0rd\",\"kid\":\"AbCdEfGhIjKlMnOpQrStUvWx\"}",
      "浦东国际机场 ZSPD 跑道 35L",
      "東京国際空港の滑走路を確認してください",
      std::string(64 * 1024, 'x'),
      binary,
  };
  for (const std::string& text : texts) {
    const std::string ciphertext = encryptData(keys.publicKeyBase64, text, sodiumRandom());
    // 32-byte encapsulated key + ciphertext + 16-byte tag, as standard Base64.
    EXPECT_EQ(ciphertext.size(), (32 + text.size() + 16 + 2) / 3 * 4);
    EXPECT_EQ(decryptData(keys.privateKeyBase64, ciphertext), text) << text.substr(0, 20);
  }
}

TEST_F(PayloadCipher, EncryptionsOfOneTextDiffer) {
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) seen.insert(encryptData(keys.publicKeyBase64, "same text", sodiumRandom()));
  // Eight encryptions of one text, each with fresh random bytes, must all differ.
  EXPECT_EQ(seen.size(), 8u);
}

TEST_F(PayloadCipher, RejectsAlteredOrForeignCiphertexts) {
  const std::string ciphertext = encryptData(keys.publicKeyBase64, "offset 1765800000000", sodiumRandom());
  const Bytes raw = *base64Decode(ciphertext);
  // Any flipped bit, in the encapsulated key, the body or the tag.
  for (std::size_t i = 0; i < raw.size(); ++i) {
    Bytes changed = raw;
    changed[i] ^= 0x80;
    EXPECT_FALSE(decryptData(keys.privateKeyBase64, base64Encode(changed))) << "byte " << i;
  }
  const ByteView whole(raw);
  EXPECT_FALSE(decryptData(keys.privateKeyBase64, base64Encode(whole.first(raw.size() - 1))));
  // 47 bytes is one short of a 32-byte key plus a 16-byte tag.
  EXPECT_FALSE(decryptData(keys.privateKeyBase64, base64Encode(whole.first(47))));
  EXPECT_FALSE(decryptData(keys.privateKeyBase64, ""));
  // Appending a valid Base64 group adds three bytes, and the result must still be refused.
  EXPECT_FALSE(decryptData(keys.privateKeyBase64, ciphertext + "AAAA"));
  // Dropping one character leaves text whose length is not a multiple of four.
  EXPECT_FALSE(decryptData(keys.privateKeyBase64, ciphertext.substr(1)));
  EXPECT_FALSE(decryptData(keys.privateKeyBase64, "not base64 at all!"));

  const KeyPair other = generateKeyPair(sodiumRandom());
  EXPECT_FALSE(decryptData(other.privateKeyBase64, ciphertext));
  // A private key that is not Base64 of the right size gives no plaintext rather than an
  // exception.
  EXPECT_FALSE(decryptData("short", ciphertext));
  // The original still opens, so each refusal above comes from its change.
  EXPECT_TRUE(decryptData(keys.privateKeyBase64, ciphertext));
}

TEST_F(PayloadCipher, KeysAreRawBase64AndTolerateSurroundingWhitespace) {
  EXPECT_EQ(base64Decode(keys.publicKeyBase64)->size(), 32u);
  EXPECT_EQ(base64Decode(keys.privateKeyBase64)->size(), 32u);
  EXPECT_EQ(publicKeyFor(keys.privateKeyBase64), keys.publicKeyBase64);
  EXPECT_NE(generateKeyPair(sodiumRandom()).privateKeyBase64, keys.privateKeyBase64);

  // As read from a key file with its line end.
  const std::string ciphertext = encryptData(keys.publicKeyBase64 + "\n", "text", sodiumRandom());
  // Spaces, CR and LF around either key are accepted.
  EXPECT_EQ(decryptData(" " + keys.privateKeyBase64 + "\r\n", ciphertext), "text");
}

TEST_F(PayloadCipher, BadPublicKeysThrow) {
  // Thirty-two zero bytes have the right length but are still rejected as a public key, like wrong
  // lengths and non-Base64 text.
  const std::string zeroPoint = base64Encode(Bytes(32, 0));
  for (const std::string& bad : {std::string(), std::string("AAAA"), base64Encode(Bytes(31, 1)),
                                 base64Encode(Bytes(33, 1)), keys.publicKeyBase64.substr(1),
                                 std::string("not a key"), zeroPoint}) {
    EXPECT_THROW(encryptData(bad, "text", sodiumRandom()), std::invalid_argument) << bad;
  }
  EXPECT_THROW(publicKeyFor("AAAA"), std::invalid_argument);
  // An empty RandomFill is refused with the same exception.
  EXPECT_THROW(encryptData(keys.publicKeyBase64, "text", RandomFill{}), std::invalid_argument);
}

TEST_F(PayloadCipher, UsesTheGivenRandomSource) {
  // The same random bytes give the same ciphertext: nothing else is random.
  const RandomFill fixed = [](std::span<std::uint8_t> out) {
    // Deterministic filler: byte i is i * 7 modulo 256.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i * 7);
  };
  EXPECT_EQ(encryptData(keys.publicKeyBase64, "text", fixed), encryptData(keys.publicKeyBase64, "text", fixed));
}

TEST_F(PayloadCipher, SenderAndRecipientExportTheSameSecretAndOnlyThey) {
  X25519Key ikmE{};
  // Random ephemeral input keying material, passed explicitly to the sealing call.
  sodiumRandom()(ikmE);
  const auto sealed = sealPayloadWithSecret(*parsePayloadKey(keys.publicKeyBase64), asBytes("certificate"), ikmE,
                                            kSignInMacContext);
  ASSERT_TRUE(sealed);
  const auto opened = openPayloadWithSecret(keys.privateKeyBase64, sealed->sealedBase64, kSignInMacContext);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->plaintext, "certificate");
  EXPECT_EQ(opened->secret, sealed->secret);
  // Another context, another secret; an ordinary sealing opens the same way.
  EXPECT_NE(openPayloadWithSecret(keys.privateKeyBase64, sealed->sealedBase64, "other")->secret, sealed->secret);
  EXPECT_TRUE(openPayloadWithSecret(keys.privateKeyBase64, encryptData(keys.publicKeyBase64, "x", sodiumRandom()),
                                    kSignInMacContext));
  std::string altered = sealed->sealedBase64;
  // Character 50 carries bits 300 to 305, inside byte 37, which lies in the body past the 32-byte
  // encapsulated key.
  altered[50] = altered[50] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(openPayloadWithSecret(keys.privateKeyBase64, altered, kSignInMacContext));
  EXPECT_FALSE(openPayloadWithSecret(generateKeyPair(sodiumRandom()).privateKeyBase64, sealed->sealedBase64,
                                     kSignInMacContext));
}

TEST(RequestMac, IsHmacOverLengthPrefixedParts) {
  Digest key{};
  key.fill(0x0b);
  // Moving a byte from one part to the next changes the MAC: the parts are delimited.
  EXPECT_NE(requestMacHex(key, {"ab", "c"}), requestMacHex(key, {"a", "bc"}));
  // The expected framing is written by hand: an 8-byte big-endian length before each part.
  const std::string framed = std::string("\0\0\0\0\0\0\0\x02", 8) + "ab" + std::string("\0\0\0\0\0\0\0\x01", 8) + "c";
  std::string expected;
  for (const std::uint8_t b : hmacSha256(key, asBytes(framed))) {
    static constexpr char kHex[] = "0123456789abcdef";
    expected += kHex[b >> 4];
    expected += kHex[b & 15];
  }
  EXPECT_EQ(requestMacHex(key, {"ab", "c"}), expected);
}

TEST(Sha256Hex, LowerCaseDigits) {
  EXPECT_EQ(sha256Hex("password"), "5e8d4429dcf0d91fefd5339ec971b1781d339b12122d5eebe1fdfa6b2e1a61e7");
}

}  // namespace
}  // namespace vireo::crypto
