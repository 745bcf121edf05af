/*
 * Checks the primitives against published vectors and against their own edge cases. It covers
 * SHA-256 one-shot and hex output, HKDF extract and expand up to the output limit, and X25519 with
 * the iterated and key-agreement vectors. It also covers ChaCha20-Poly1305 sealing, opening and
 * tamper rejection, and Base64 round trips and the refusal of non-canonical text.
 */
#include <gtest/gtest.h>

#include <string>

#include "test_support.hpp"
#include "vireo/crypto/base64.hpp"
#include "vireo/crypto/chacha20_poly1305.hpp"
#include "vireo/crypto/sha256.hpp"
#include "vireo/crypto/x25519.hpp"

namespace vireo::crypto {
namespace {

using test::fromHex;
using test::kInterestingLengths;
using test::randomBytes;
using test::toHex;

TEST(Sha256, PublishedVectors) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toHex(sha256(asBytes(c.message))), c.digest) << c.message.substr(0, 20);
    // sha256Hex must give the same digest as lower-case hex.
    EXPECT_EQ(sha256Hex(c.message), c.digest);
  }
}

TEST(Hkdf, Rfc5869Vectors) {
  struct Case {
    const char *ikm, *salt, *info;
    std::size_t length;
    const char *prk, *okm;
  };
  // Lengths 42 and 82 need two and three 32-byte HMAC blocks, the last cut to 10 and 18 bytes; the
  // third case uses an empty salt and an empty info.
  const Case cases[] = {
      {"0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b", "000102030405060708090a0b0c",
       "f0f1f2f3f4f5f6f7f8f9", 42, "077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5",
       "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f202122232425262728292a2b2c2d2e2f"
       "303132333435363738393a3b3c3d3e3f404142434445464748494a4b4c4d4e4f",
       "606162636465666768696a6b6c6d6e6f707172737475767778797a7b7c7d7e7f808182838485868788898a8b8c8d8e8f"
       "909192939495969798999a9b9c9d9e9fa0a1a2a3a4a5a6a7a8a9aaabacadaeaf",
       "b0b1b2b3b4b5b6b7b8b9babbbcbdbebfc0c1c2c3c4c5c6c7c8c9cacbcccdcecfd0d1d2d3d4d5d6d7d8d9dadbdcdddedf"
       "e0e1e2e3e4e5e6e7e8e9eaebecedeeeff0f1f2f3f4f5f6f7f8f9fafbfcfdfeff",
       82, "06a6b88c5853361a06104c9ceb35b45cef760014904671014a193f40c15fc244",
       "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e590e09"
       "da3275600c2f09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87"},
      {"0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b", "", "", 42,
       "19ef24a32c717b167f33a91d6f648bdf96596776afdb6377ac434c1c293ccb04",
       "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
  };
  for (const Case& c : cases) {
    const Digest prk = hkdfExtract(fromHex(c.salt), fromHex(c.ikm));
    // The extract output is checked on its own before expand uses it.
    EXPECT_EQ(toHex(prk), c.prk);
    EXPECT_EQ(toHex(hkdfExpand(prk, fromHex(c.info), c.length)), c.okm);
  }
  // 255 blocks of 32 bytes, 8160 bytes, is the largest output; one byte more throws.
  EXPECT_EQ(hkdfExpand(Digest{}, {}, 255 * 32).size(), 255u * 32);
  EXPECT_THROW(hkdfExpand(Digest{}, {}, 255 * 32 + 1), std::invalid_argument);
}

TEST(X25519, Rfc7748Vectors) {
  using test::arrayFromHex;
  EXPECT_EQ(toHex(x25519(arrayFromHex<32>("a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4"),
                         arrayFromHex<32>("e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c"))),
            "c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552");
  // The top bit of this u-coordinate is set and must be ignored.
  EXPECT_EQ(toHex(x25519(arrayFromHex<32>("4b66e9d4d1b4673c5ad22691957d6af5c11b6421e0ea01d42ca4169e7918ba0d"),
                         arrayFromHex<32>("e5210f12786811d3f4b7959d0538ae2c31dbe7106fc03c3efc4cd549c715a493"))),
            "95cbde9476e8907d7aade45cb4b873f88b595a68799fa152e6f8f7647aac7957");

  // Iterated: k, u = x25519(k, u), k.
  X25519Key k{}, u{};
  // Both start at the base point u = 9. Each step uses the previous result as the new scalar and
  // the old scalar as the new u-coordinate.
  k[0] = u[0] = 9;
  for (int i = 1; i <= 1000; ++i) {
    const X25519Key next = x25519(k, u);
    u = k;
    k = next;
    // The value after the first step is checked as well as the value after step 1000.
    if (i == 1) {
      EXPECT_EQ(toHex(k), "422c8e7a6227d7bca1350b3e2bb7279f7897b87bb6854b783c60e80311ae3079");
    }
  }
  EXPECT_EQ(toHex(k), "684cf59ba83309552800ef566f2f4d3c1c3887c49360e3875f2eb94d99532c51");

  const auto alice = arrayFromHex<32>("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
  const auto bob = arrayFromHex<32>("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
  // Each private key times the base point must give its published public key.
  EXPECT_EQ(toHex(x25519Base(alice)), "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
  EXPECT_EQ(toHex(x25519Base(bob)), "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
  const char* shared = "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742";
  // Each side combines its own private key with the other's public key, and both must reach the
  // same shared value.
  EXPECT_EQ(toHex(x25519(alice, x25519Base(bob))), shared);
  EXPECT_EQ(toHex(x25519(bob, x25519Base(alice))), shared);
}

TEST(ChaCha20Poly1305, Rfc8439Vectors) {
  const std::string sunscreen =
      "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, "
      "sunscreen would be it.";
  // RFC 8439, 2.8.2.
  ChaChaKey aeadKey{};
  // Key bytes run from 0x80 through 0x9f.
  for (std::size_t i = 0; i < aeadKey.size(); ++i) aeadKey[i] = static_cast<std::uint8_t>(0x80 + i);
  const ChaChaNonce nonce = test::arrayFromHex<12>("070000004041424344454647");
  const Bytes aad = fromHex("50515253c0c1c2c3c4c5c6c7");
  const Bytes sealed = aeadSeal(aeadKey, nonce, aad, asBytes(sunscreen));
  // The output is the ciphertext followed by the 16-byte tag, which is the final 32 hex digits.
  EXPECT_EQ(toHex(sealed),
            "d31a8d34648e60db7b86afbc53ef7ec2a4aded51296e08fea9e2b5a736ee62d63dbea45e8ca9671282fafb69da92"
            "728b1a71de0a9e060b2905d6a5b67ecd3b3692ddbd7f2d778b8c9803aee328091b58fab324e4fad675945585808b"
            "4831d7bc3ff4def08e4b7a9de576d26586cec64b6116"
            "1ae10b594f09e26a7e902ecbd0600691");
  const std::optional<Bytes> opened = aeadOpen(aeadKey, nonce, aad, sealed);
  ASSERT_TRUE(opened);
  EXPECT_EQ(std::string(opened->begin(), opened->end()), sunscreen);
}

TEST(ChaCha20Poly1305, OpenRejectsAnyChange) {
  ChaChaKey key{};
  ChaChaNonce nonce{};
  const Bytes aad = fromHex("0102");
  const Bytes sealed = aeadSeal(key, nonce, aad, asBytes("attack at dawn"));
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    Bytes changed = sealed;
    // Flips the low bit of each byte, ciphertext and tag alike; every such change must fail.
    changed[i] ^= 0x01;
    EXPECT_FALSE(aeadOpen(key, nonce, aad, changed)) << "byte " << i;
  }
  // Changed additional data must fail even when the ciphertext is intact.
  EXPECT_FALSE(aeadOpen(key, nonce, fromHex("0103"), sealed));
  // Input shorter than a tag is refused.
  EXPECT_FALSE(aeadOpen(key, nonce, aad, ByteView(sealed).first(kAeadTagSize - 1)));
  // The unaltered ciphertext still opens, so each refusal above comes from its change.
  EXPECT_TRUE(aeadOpen(key, nonce, aad, sealed));
}

TEST(Base64, RoundTrips) {
  for (const std::size_t length : kInterestingLengths) {
    const Bytes data = randomBytes(length);
    const std::string text = base64Encode(data);
    // Base64 output rounds up to whole 4-character groups: 5 bytes give (5 + 2) / 3 * 4 = 8
    // characters.
    EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
    EXPECT_EQ(base64Decode(text), data) << length;
  }
  // Every value of a sextet, in both directions.
  Bytes all(192);
  // 192 bytes are 256 sextets. The value i * 4 + i / 64 is cast to a byte, so i = 64 gives 257,
  // which is stored as 1.
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i * 4 + i / 64);
  EXPECT_EQ(base64Decode(base64Encode(all)), all);
  // Covers the two non-alphanumeric characters of the standard alphabet.
  EXPECT_EQ(base64Encode(asBytes("\xfb\xff\xbf")), "+/+/");
}

TEST(Base64, DecodeRejectsNonCanonicalText) {
  // Empty text is valid and decodes to no bytes, not to a failure.
  EXPECT_EQ(base64Decode(""), Bytes{});
  EXPECT_EQ(base64Decode("Zm8="), fromHex("666f"));
  // Refused inputs include missing or extra padding, nonzero bits under the padding, padding in
  // the middle and padding followed by another group. Whitespace, the URL-safe alphabet and
  // characters outside the alphabet are refused too.
  for (const char* bad : {"Zm8", "Zm8==", "Zm9=", "Zg=", "Zh==", "====", "Z===", "Zm=8", "Zm8=Zm8=",
                          "Zm 8", "Zm8\n", "Zm-_", "Zm\x80=", "Zm:="}) {
    EXPECT_FALSE(base64Decode(bad)) << bad;
  }
}

}  // namespace
}  // namespace vireo::crypto
