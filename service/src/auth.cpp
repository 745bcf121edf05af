/*
 * Wraps libsodium for the service's credential work and builds three token formats on top of it.
 * The primitives are password hash strings, unpadded URL-safe base64, random tokens, SHA-256 hex
 * and constant-time comparison. The formats are secretbox seals keyed by a hash of a secret,
 * HMAC-signed form tokens that carry their issue time, and HS256 JWT-style access tokens. Seals
 * and form tokens are kept apart from other uses of the same key by fixed context strings.
 * initCrypto must run before anything else here, as libsodium requires sodium_init first.
 */
#include "auth.hpp"

#include <sodium.h>

#include <charconv>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

namespace vireo::service {

using nlohmann::json;

// sodium_init returns 1 when already initialised, so only a negative result is a failure and
// repeated calls do no harm.
void initCrypto() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

std::string hashPassword(std::string_view password) {
  char out[crypto_pwhash_STRBYTES];
  // The result is a self-describing string holding the algorithm, its limits and the salt, so
  // verifyPassword needs nothing else.
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("password hashing ran out of memory");
  return out;
}

bool verifyPassword(std::string_view hash, std::string_view password) {
  // The copy supplies the NUL terminator that crypto_pwhash_str_verify reads up to; a string_view
  // need not have one.
  const std::string text(hash);
  return crypto_pwhash_str_verify(text.c_str(), password.data(), password.size()) == 0;
}

std::string base64UrlEncode(std::string_view bytes) {
  const auto variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  // ENCODED_LEN counts the terminating NUL, and the resize below trims to the real length; 3 bytes
  // give 4 characters.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), variant);
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

std::optional<std::string> base64UrlDecode(std::string_view text) {
  // Decoded data is never longer than its text, so text.size() is always enough room.
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // When given an end pointer, libsodium stops at the first invalid character and still reports
  // success, so the end check is what rejects trailing junk.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(length);
  return out;
}

std::string randomToken(std::size_t byteCount) {
  std::string bytes(byteCount, '\0');
  // 18 bytes, as form tokens use, become 24 characters.
  randombytes_buf(bytes.data(), bytes.size());
  return base64UrlEncode(bytes);
}

std::string sha256HexOf(std::string_view data) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  // 32 digest bytes become 64 hex characters plus the NUL.
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Equal empty inputs return true without calling sodium_memcmp.
  return a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

namespace {
std::string hmacSha256(std::string_view key, std::string_view message) {
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()), key.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()), message.size());
  std::string mac(crypto_auth_hmacsha256_BYTES, '\0');
  crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char*>(mac.data()));
  return mac;
}
constexpr std::string_view kSealContext = "vireo successor seal";
constexpr std::string_view kFormContext = "vireo form token";

// The secret is hashed with the context as the BLAKE2b key, yielding the 32-byte secretbox key.
std::string sealKeyOf(std::string_view secret) {
  std::string key(crypto_secretbox_KEYBYTES, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(key.data()), key.size(),
                     reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                     reinterpret_cast<const unsigned char*>(kSealContext.data()), kSealContext.size());
  return key;
}
}  // namespace

std::string sealForSecret(std::string_view secret, std::string_view plain) {
  const std::string key = sealKeyOf(secret);
  // Layout is nonce, then MAC, then ciphertext; 10 plain bytes give 24 + 16 + 10 = 50 bytes before
  // encoding.
  std::string out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(out.data());
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), nonce, reinterpret_cast<const unsigned char*>(key.data()));
  return base64UrlEncode(out);
}

std::optional<std::string> openWithSecret(std::string_view secret, std::string_view sealed) {
  const auto bytes = base64UrlDecode(sealed);
  // Anything shorter than nonce plus MAC cannot hold a seal.
  if (!bytes || bytes->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
  const std::string key = sealKeyOf(secret);
  const auto* nonce = reinterpret_cast<const unsigned char*>(bytes->data());
  std::string plain(bytes->size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                 bytes->size() - crypto_secretbox_NONCEBYTES, nonce,
                                 reinterpret_cast<const unsigned char*>(key.data())) != 0)
    return std::nullopt;
  return plain;
}

std::string issueFormToken(std::string_view key, std::int64_t nowSeconds) {
  // Format: "<seconds>.<random>.<mac>"; neither the random part nor the MAC can contain a dot.
  const std::string body = std::to_string(nowSeconds) + "." + randomToken(18);
  return body + "." + base64UrlEncode(hmacSha256(key, std::string(kFormContext) + "|" + body));
}

bool verifyFormToken(std::string_view key, std::string_view token, std::int64_t nowSeconds, std::int64_t maxAgeSeconds) {
  if (token.size() > 256) return false;
  const auto lastDot = token.rfind('.');
  const auto firstDot = token.find('.');
  // A single dot means firstDot equals lastDot, so at least two dots are required.
  if (lastDot == std::string_view::npos || firstDot == lastDot) return false;
  const std::string_view body = token.substr(0, lastDot);
  const auto mac = base64UrlDecode(token.substr(lastDot + 1));
  // The MAC is checked before the time is parsed, so unsigned input is never interpreted.
  if (!mac || !constantTimeEquals(*mac, hmacSha256(key, std::string(kFormContext) + "|" + std::string(body))))
    return false;
  std::int64_t issued = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + firstDot, issued);
  if (ec != std::errc() || end != body.data() + firstDot) return false;
  // Up to 60 seconds of future issue time is tolerated; with now 1000 and max age 3600, issued
  // 1060 passes, 1061 fails, and anything below -2600 fails.
  return issued <= nowSeconds + 60 && nowSeconds - issued <= maxAgeSeconds;
}

std::string signAccessToken(const AccessClaims& claims, std::string_view key) {
  const json header = {{"alg", "HS256"}, {"typ", "JWT"}};
  const json payload = {{"sub", std::to_string(claims.userId)},
                        {"user_id", claims.userId},
                        {"username", claims.username},
                        {"iat", claims.issuedAt},
                        {"exp", claims.expiresAt},
                        {"typ", "access"}};
  json withFamily = payload;
  // fam is only added when non-empty, so older tokens and new ones without a family stay
  // byte-identical.
  if (!claims.family.empty()) withFamily["fam"] = claims.family;
  const std::string signingInput = base64UrlEncode(header.dump()) + "." + base64UrlEncode(withFamily.dump());
  return signingInput + "." + base64UrlEncode(hmacSha256(key, signingInput));
}

std::optional<AccessClaims> verifyAccessToken(std::string_view token, std::string_view key, std::int64_t nowSeconds) {
  if (token.size() > 4096) return std::nullopt;
  const auto firstDot = token.find('.');
  if (firstDot == std::string_view::npos) return std::nullopt;
  const auto secondDot = token.find('.', firstDot + 1);
  // Exactly two dots are accepted.
  if (secondDot == std::string_view::npos || token.find('.', secondDot + 1) != std::string_view::npos)
    return std::nullopt;
  const auto signature = base64UrlDecode(token.substr(secondDot + 1));
  // The signature covers header and payload text, so nothing is decoded or parsed until it
  // matches.
  if (!signature || !constantTimeEquals(*signature, hmacSha256(key, token.substr(0, secondDot)))) return std::nullopt;

  const auto headerText = base64UrlDecode(token.substr(0, firstDot));
  const auto payloadText = base64UrlDecode(token.substr(firstDot + 1, secondDot - firstDot - 1));
  if (!headerText || !payloadText) return std::nullopt;
  // Parsing without exceptions yields a discarded value on bad JSON, which fails the is_object
  // checks below.
  const json header = json::parse(*headerText, nullptr, false);
  const json payload = json::parse(*payloadText, nullptr, false);
  if (!header.is_object() || header.value("alg", "") != "HS256") return std::nullopt;
  if (!payload.is_object() || payload.value("typ", "") != "access") return std::nullopt;
  const auto userId = payload.find("user_id");
  const auto exp = payload.find("exp");
  if (userId == payload.end() || !userId->is_number_integer() || exp == payload.end() || !exp->is_number_integer())
    return std::nullopt;
  AccessClaims claims;
  claims.userId = userId->get<std::int64_t>();
  claims.expiresAt = exp->get<std::int64_t>();
  // iat, username and fam are optional and default to 0 or empty.
  claims.issuedAt = payload.value("iat", std::int64_t{0});
  claims.username = payload.value("username", "");
  claims.family = payload.value("fam", "");
  // A token is already expired at its exp second; exp 1000 is refused at now 1000.
  if (claims.expiresAt <= nowSeconds) return std::nullopt;
  return claims;
}

}  // namespace vireo::service
