/*
 * Checks the HPKE layer against one published base-mode vector with X25519, HKDF-SHA256 and
 * ChaCha20Poly1305. It covers key derivation, the sender and recipient key schedules, single-shot
 * seal and open, and secret export. It also checks that low-order public keys are refused on both
 * the sending and the receiving side.
 */
#include <gtest/gtest.h>

#include "test_support.hpp"
#include "vireo/crypto/hpke.hpp"

namespace vireo::crypto {
namespace {

using test::arrayFromHex;
using test::fromHex;
using test::toHex;

// Base mode, DHKEM(X25519, HKDF-SHA256), HKDF-SHA256, ChaCha20Poly1305:
// the published test vector, first message (sequence 0).
struct Rfc9180Vector {
  // Inputs are bytes decoded from hex; enc and ct stay hex strings because the tests compare them
  // with toHex output.
  Bytes info = fromHex("4f6465206f6e2061204772656369616e2055726e");
  Bytes ikmE = fromHex("909a9b35d3dc4713a5e72a4da274b55d3d3821a37e5d099e74a647db583a904b");
  Bytes ikmR = fromHex("1ac01f181fdf9f352797655161c58b75c656a6cc2716dcb66372da835542e1df");
  X25519Key pkRm = arrayFromHex<32>("4310ee97d88cc1f088a5576c77ab0cf5c3ac797f3d95139c6c84b5429c59662a");
  X25519Key skRm = arrayFromHex<32>("8057991eef8f1f1af18f4a9491d16a1ce333f695d4db8e38da75975c4478e0fb");
  Bytes aad = fromHex("436f756e742d30");
  Bytes pt = fromHex("4265617574792069732074727574682c20747275746820626561757479");
  std::string enc = "1afa08d3dec047a643885163f1180476fa7ddb54c6a8029ea33f95796bf2ac4a";
  std::string ct = "1c5250d8034ec2b784ba2cfd69dbdb8af406cfe3ff938e131f0def8c8b60b4db21993c62ce81883d2dd1b51a28";
};

TEST(Hpke, DeriveKeyPairMatchesVector) {
  const Rfc9180Vector v;
  // Deriving the ephemeral pair from ikmE must give the vector's encapsulated key as its public
  // half.
  const hpke::KemKeyPair ephemeral = hpke::deriveKeyPair(v.ikmE);
  EXPECT_EQ(toHex(ephemeral.privateKey), "f4ea2ecb740cb31bee828acf969673a370ce3813cb55ff4c6f2739cb94dd0d96");
  EXPECT_EQ(toHex(ephemeral.publicKey), v.enc);
  const hpke::KemKeyPair recipient = hpke::deriveKeyPair(v.ikmR);
  EXPECT_EQ(recipient.privateKey, v.skRm);
  EXPECT_EQ(recipient.publicKey, v.pkRm);
}

TEST(Hpke, SetupMatchesVectorOnBothSides) {
  const Rfc9180Vector v;
  const std::optional<hpke::SenderSetup> sender = hpke::setupBaseSender(v.pkRm, v.info, v.ikmE);
  ASSERT_TRUE(sender);
  EXPECT_EQ(toHex(sender->enc), v.enc);
  EXPECT_EQ(toHex(sender->sharedSecret), "0bb6202e9deea7bd6d04b1f90d84b28bfff86969887a6487502c23681ad6ccda");
  EXPECT_EQ(toHex(sender->schedule.key), "ad2744de8e17f4ebba575b3f5f5a8fa1f69c2a07f6e7500bc60ca6e3e3ec1c91");
  EXPECT_EQ(toHex(sender->schedule.baseNonce), "5c4d98150661b848853b547f");
  EXPECT_EQ(toHex(sender->schedule.exporterSecret),
            "a3b010d4994890e2c6968a36f64470d3c824c8f5029942feb11e7a74b2921922");

  // The recipient rebuilds the schedule from enc and its private key alone, and must reach the
  // same key, base nonce and exporter secret.
  const std::optional<hpke::KeySchedule> recipient = hpke::setupBaseRecipient(sender->enc, v.skRm, v.info);
  ASSERT_TRUE(recipient);
  EXPECT_EQ(recipient->key, sender->schedule.key);
  EXPECT_EQ(recipient->baseNonce, sender->schedule.baseNonce);
  EXPECT_EQ(recipient->exporterSecret, sender->schedule.exporterSecret);
}

TEST(Hpke, SealAndOpenFirstMessageOfVector) {
  const Rfc9180Vector v;
  const std::optional<Bytes> sealed = hpke::seal(v.pkRm, v.info, v.aad, v.pt, v.ikmE);
  ASSERT_TRUE(sealed);
  // Single-shot output is the encapsulated key followed by the ciphertext and tag, hence enc + ct.
  EXPECT_EQ(toHex(*sealed), v.enc + v.ct);
  EXPECT_EQ(hpke::open(v.skRm, v.info, v.aad, *sealed), v.pt);
  // Context binding: another info or aad does not open.
  EXPECT_FALSE(hpke::open(v.skRm, asBytes("other"), v.aad, *sealed));
  // An empty aad fails as well, since the vector's message was sealed with a non-empty one.
  EXPECT_FALSE(hpke::open(v.skRm, v.info, {}, *sealed));
}

TEST(Hpke, ExportMatchesVector) {
  const Rfc9180Vector v;
  const std::optional<hpke::SenderSetup> sender = hpke::setupBaseSender(v.pkRm, v.info, v.ikmE);
  ASSERT_TRUE(sender);
  const struct {
    Bytes context;
    std::string exported;
  } cases[] = {
      {{}, "4bbd6243b8bb54cec311fac9df81841b6fd61f56538a775e7c80a9f40160606e"},
      {fromHex("00"), "8c1df14732580e5501b00f82b10a1647b40713191b7c1240ac80e2b68808ba69"},
  };
  // Exports 32 bytes under an empty and a one-byte context; each result must match its vector
  // output.
  for (const auto& c : cases) EXPECT_EQ(toHex(hpke::exportSecret(sender->schedule, c.context, 32)), c.exported);
}

TEST(Hpke, LowOrderPointsAreRefused) {
  const Rfc9180Vector v;
  // Points of small order on the curve and its twist give an all-zero shared secret.
  for (const char* point : {"0000000000000000000000000000000000000000000000000000000000000000",
                            "0100000000000000000000000000000000000000000000000000000000000000",
                            "e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800",
                            "5f9c95bca3508c24b1d0b1559c83ef5b04445cc4581c8e86d8224eddd09f1157",
                            "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"}) {
    const X25519Key low = arrayFromHex<32>(point);
    // Sending to a low-order key must fail at setup instead of producing a ciphertext.
    EXPECT_FALSE(hpke::setupBaseSender(low, v.info, v.ikmE)) << point;
    // On the receiving side the low-order point is read as the encapsulated key. It is followed by
    // 40 zero bytes, so the input is longer than a key plus a 16-byte tag.
    Bytes sealed(low.begin(), low.end());
    sealed.resize(sealed.size() + 40);
    EXPECT_FALSE(hpke::open(v.skRm, v.info, {}, sealed)) << point;
  }
}

}  // namespace
}  // namespace vireo::crypto
