/*
 * Tests the token and password functions of auth.hpp. Each `TokenTest` initialises crypto and
 * signs with a fixed 32-byte key.
 */
#include <gtest/gtest.h>

#include "auth.hpp"

namespace vireo::service {
namespace {

class TokenTest : public ::testing::Test {
 protected:
  void SetUp() override { initCrypto(); }
  const std::string key = "0123456789abcdef0123456789abcdef";
};

TEST_F(TokenTest, SignedTokenVerifiesUntilItExpires) {
  const std::string token = signAccessToken({42, "pilot", 1000, 1060}, key);
  const auto claims = verifyAccessToken(token, key, 1059);
  ASSERT_TRUE(claims);
  EXPECT_EQ(claims->userId, 42);
  EXPECT_EQ(claims->username, "pilot");
  // Verifying at the expiry second itself fails, so a token is valid only strictly before its
  // expiry.
  EXPECT_FALSE(verifyAccessToken(token, key, 1060));
}

TEST_F(TokenTest, RejectsForgedOrDamagedTokens) {
  const std::string token = signAccessToken({42, "pilot", 1000, 5000}, key);
  const auto dot1 = token.find('.');
  const auto dot2 = token.rfind('.');
  const std::string header = token.substr(0, dot1);
  const std::string payload = token.substr(dot1 + 1, dot2 - dot1 - 1);
  const std::string noneHeader = base64UrlEncode(R"({"alg":"none","typ":"JWT"})");
  const std::string otherUser = base64UrlEncode(R"({"sub":"1","user_id":1,"exp":5000,"typ":"access"})");
  std::string flipped = token;
  // Alters the third character after the last dot, which lies in the signature, and keeps the
  // length the same.
  flipped[dot2 + 3] = flipped[dot2 + 3] == 'A' ? 'B' : 'A';

  const struct {
    const char* name;
    std::string token;
  } cases[] = {
      {"other key", signAccessToken({42, "pilot", 1000, 5000}, "another key of thirty-two bytes!")},
      {"payload swapped", header + "." + otherUser + token.substr(dot2)},
      {"alg none", noneHeader + "." + payload + "."},
      {"signature altered", flipped},
      {"two parts", header + "." + payload},
      {"four parts", token + ".x"},
      {"empty", ""},
      {"not base64", "a$b.c$d.e$f"},
  };
  // Every case is checked at 1001, well within the token's lifetime, so only the damage can cause
  // the refusal.
  for (const auto& c : cases) EXPECT_FALSE(verifyAccessToken(c.token, key, 1001)) << c.name;
}

TEST(PasswordTest, HashIsSaltedAndVerifies) {
  initCrypto();
  // Equal passwords must give different hashes because of the salt, yet each must still verify. A
  // trailing space and a non-hash string must both fail.
  const std::string a = hashPassword("s3cret"), b = hashPassword("s3cret");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.rfind("$argon2id$", 0), 0u);
  EXPECT_TRUE(verifyPassword(a, "s3cret"));
  EXPECT_FALSE(verifyPassword(a, "s3cret "));
  EXPECT_FALSE(verifyPassword("garbage", "s3cret"));
}

}  // namespace
}  // namespace vireo::service
