// Password hashing, signed access tokens and random refresh tokens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vireo::service {

// Initialises libsodium; call once before anything below.
void initCrypto();

// Salted Argon2id hash in the library's self-describing text form.
std::string hashPassword(std::string_view password);
bool verifyPassword(std::string_view hash, std::string_view password);

std::string base64UrlEncode(std::string_view bytes);
std::optional<std::string> base64UrlDecode(std::string_view text);

// Seals `plain` under a key derived from a bearer secret the service keeps
// only as a digest, so the stored text opens only for the secret's holder.
std::string sealForSecret(std::string_view secret, std::string_view plain);
std::optional<std::string> openWithSecret(std::string_view secret, std::string_view sealed);

// A form token "<issued seconds>.<nonce>.<mac>" signed with `key`; valid for
// `maxAgeSeconds` after it was issued.
std::string issueFormToken(std::string_view key, std::int64_t nowSeconds);
bool verifyFormToken(std::string_view key, std::string_view token, std::int64_t nowSeconds, std::int64_t maxAgeSeconds);

// `byteCount` random bytes as Base64url text.
std::string randomToken(std::size_t byteCount = 32);
std::string sha256HexOf(std::string_view data);
bool constantTimeEquals(std::string_view a, std::string_view b);

struct AccessClaims {
  std::int64_t userId = 0;
  std::string username;
  std::int64_t issuedAt = 0;   // seconds since the epoch
  std::int64_t expiresAt = 0;  // seconds since the epoch
  std::string family = {};     // the sign-in session (`fam`), shared with its refresh tokens
};

// HS256 JSON Web Token carrying the user id (`sub`, `user_id`), `iat`, `exp` and the
// session family (`fam`).
std::string signAccessToken(const AccessClaims& claims, std::string_view key);

// The claims of a token signed with `key` that has not expired at `nowSeconds`.
std::optional<AccessClaims> verifyAccessToken(std::string_view token, std::string_view key, std::int64_t nowSeconds);

}  // namespace vireo::service
