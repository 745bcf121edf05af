/*
 * Backs the service's JSON endpoints: account creation and sign-in, refresh-token rotation, bearer
 * checks, airport, runway, frequency and AIRAC lookups, text and location search, and per-user
 * history and pinboard. Each handler takes a pooled connection and answers with the code, message
 * and data envelope; guard turns a thrown ApiError into its status and any other exception into a
 * logged 500. Session state is split between memory (throttle, revoked families, confirmed users)
 * and the revoked_families, refresh_tokens, refresh_successors and login_nonces tables, which
 * prepareDatabase reconciles at start. Search uses an in-memory index rebuilt on a background
 * thread when the data stamp changes, falling back to SQL meanwhile.
 */
#include "api.hpp"

#include "airac.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <system_error>
#include <vireo/crypto/payload_cipher.hpp>
#include <vireo/crypto/request_mac.hpp>

#include "auth.hpp"
#include "geo.hpp"
#include "log.hpp"
#include "request_fields.hpp"
#include "schema.hpp"

namespace vireo::service {

using nlohmann::json;

// Every reply body has this shape; ok below sets code 0 with HTTP 200, while guard puts the
// error's own code in it.
json envelope(int code, std::string_view message, json data) {
  return json{{"code", code}, {"message", message}, {"data", std::move(data)}};
}

namespace {

ApiReply ok(json data, std::string_view message = "success") { return {200, envelope(0, message, std::move(data))}; }


// Reads every remaining row; with no rows the data is an empty array, not null.
json allRows(Statement& stmt) {
  json rows = json::array();
  while (stmt.step()) rows.push_back(rowObject(stmt));
  return rows;
}


// An empty text passes, so callers check its length separately.
bool isAlnum(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

std::int64_t nowSecondsOf(std::int64_t ms) { return ms / 1000; }

}  // namespace

// Limits and lifetimes are configured in seconds and converted to milliseconds here, the unit the
// clock returns.
Api::Api(const Settings& settings, Secrets secrets, Clock clock)
    : settings_(settings),
      secrets_(std::move(secrets)),
      clock_(std::move(clock)),
      pool_(settings.databaseFile()),
      registerLimiter_(settings.registerAttempts, settings.registerWindowSeconds * 1000),
      throttle_({settings.loginAccountFailures, settings.loginAddressFailures, settings.loginBackoffMs,
                 settings.loginBackoffMaxMs}),
      revokedFamilies_(settings.accessTtlSeconds * 1000),
      confirmedUsers_(settings.userTrustSeconds * 1000) {
  if (!clock_) {
    // Without an injected clock, the system clock's milliseconds since the epoch are used.
    clock_ = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::system_clock::now().time_since_epoch()).count();
    };
  }
  // A hash of a random password that matches nothing, checked when a sign-in names an unknown user
  // so the password check still runs.
  decoyHash_ = hashPassword(randomToken(16));
}

// Creates the schema, drops revocations at least one access-token lifetime old, loads the rest
// into memory, and adds the demo user when that name is missing.
void Api::prepareDatabase() {
  auto db = pool_.acquire();
  createSchema(*db);
  // Revocations outlive a restart for as long as the family's access tokens could.
  const std::int64_t since = nowMs() - settings_.accessTtlSeconds * 1000;
  auto expired = db->prepare("DELETE FROM revoked_families WHERE revoked_at <= ?");
  expired.bind(1, since);
  expired.run();
  auto revoked = db->prepare("SELECT family_id, revoked_at FROM revoked_families");
  while (revoked.step()) revokedFamilies_.add(revoked.getText(0), revoked.getInt(1));
  auto existing = db->prepare("SELECT id FROM users WHERE username = ?");
  existing.bind(1, settings_.demoUser);
  if (!existing.step()) {
    addUser(*db, settings_.demoUser, secrets_.demoPassword, nowMs());
    logEvent(LogLevel::Info, "demo account created", {{"username", settings_.demoUser}});
  }
}

namespace {

// Inserts a user whose password is already hashed; the name check and the
// insert share one write transaction, so two registrations cannot both win.
std::int64_t insertUser(Database& db, std::string_view rawName, const std::string& passwordHash, std::int64_t nowMs) {
  // The name is trimmed before the checks; the limit of 64 counts bytes, and only control bytes
  // below 0x20 and DEL are refused, so multibyte UTF-8 names pass.
  const std::string username = trim(rawName);
  if (username.empty() || username.size() > 64 ||
      std::any_of(username.begin(), username.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
    throw std::runtime_error("a user name must be 1 to 64 printable characters");
  Transaction tx(db);
  auto existing = db.prepare("SELECT id FROM users WHERE username = ?");
  existing.bind(1, username);
  if (existing.step()) throw UsernameTaken("user '" + username + "' already exists");
  auto insert = db.prepare("INSERT INTO users (username, password_hash, created_at) VALUES (?,?,?)");
  insert.bind(1, username).bind(2, passwordHash).bind(3, nowMs);
  insert.run();
  const std::int64_t id = db.lastInsertId();
  tx.commit();
  return id;
}

// The size is checked before hashing so oversized input never reaches the hash function.
void checkPasswordSize(std::string_view password) {
  if (password.empty() || password.size() > 1024) throw std::runtime_error("a password must be 1 to 1024 bytes");
}

}  // namespace

std::int64_t addUser(Database& db, std::string_view rawName, std::string_view password, std::int64_t nowMs) {
  checkPasswordSize(password);
  return insertUser(db, rawName, hashPassword(password), nowMs);
}

std::int64_t Api::createAccount(std::string_view username, std::string_view password) {
  checkPasswordSize(password);
  std::string hash;
  {
    // Hashing is the costly part: done outside the write transaction, two at a time.
    hashSlots_.acquire();
    // Releases the slot even when hashPassword throws.
    struct Release {
      std::counting_semaphore<64>& slots;
      ~Release() { slots.release(); }
    } release{hashSlots_};
    hash = hashPassword(password);
  }
  auto db = pool_.acquire();
  // The name is checked only here, after hashing, so a bad or taken name still costs one hash.
  return insertUser(*db, username, hash, nowMs());
}

// An ApiError gives its status, code and message, plus retry_after in the data and the wait as a
// reply field when it carries one; any other exception is logged and answered with a generic 500
// that hides its text.
ApiReply Api::guard(const std::function<ApiReply()>& handler) {
  try {
    return handler();
  } catch (const ApiError& e) {
    if (e.retryAfterSeconds() > 0)
      return {e.status(), envelope(e.code(), e.what(), {{"retry_after", e.retryAfterSeconds()}}), {}, e.retryAfterSeconds()};
    return {e.status(), envelope(e.code(), e.what(), nullptr)};
  } catch (const std::exception& e) {
    logEvent(LogLevel::Error, "request failed", {{"error", e.what()}});
    return {500, envelope(500, "Internal service error", nullptr)};
  }
}

std::int64_t Api::authenticate(std::string_view authorization) {
  constexpr std::string_view prefix = "bearer ";
  // The scheme is matched without regard to case, and a header no longer than the prefix, such as
  // a bare 'Bearer ', is refused.
  if (authorization.size() <= prefix.size() ||
      upper(authorization.substr(0, prefix.size())) != upper(prefix))
    throw ApiError(401, "Missing bearer access token");
  const auto claims = verifyAccessToken(trim(authorization.substr(prefix.size())), secrets_.jwtKey, nowSecondsOf(nowMs()));
  // A token without a family is refused, since revocation works per family.
  if (!claims || claims->family.empty()) throw ApiError(401, "The access token is invalid or has expired");
  const std::int64_t now = nowMs();
  // Tokens issued more than tokenSkewSeconds in the future are refused.
  if (claims->issuedAt > nowSecondsOf(now) + settings_.tokenSkewSeconds)
    throw ApiError(401, "The access token is not valid yet");
  if (revokedFamilies_.contains(claims->family, now))
    throw ApiError(401, "The session has been signed out; please sign in again");
  // The user's row is looked up only when the last confirmation is older than userTrustSeconds; a
  // deleted account is forgotten and refused.
  if (!confirmedUsers_.fresh(claims->userId, now)) {
    auto db = pool_.acquire();
    auto user = db->prepare("SELECT 1 FROM users WHERE id = ?");
    user.bind(1, claims->userId);
    if (!user.step()) {
      confirmedUsers_.forget(claims->userId);
      throw ApiError(401, "The account no longer exists");
    }
    confirmedUsers_.confirm(claims->userId, now);
  }
  return claims->userId;
}

// Only the SHA-256 hex of the token is stored, so the raw token leaves the service once, in this
// reply; both callers run this inside their own transaction.
std::string Api::issueRefreshToken(Database& db, std::int64_t userId, const std::string& family) {
  const std::string token = randomToken(32);
  auto insert = db.prepare(
      "INSERT INTO refresh_tokens (user_id, family_id, token_hash, expires_at) VALUES (?,?,?,?)");
  insert.bind(1, userId).bind(2, family).bind(3, sha256HexOf(token))
      .bind(4, nowMs() + settings_.refreshTtlSeconds * 1000);
  insert.run();
  return token;
}

json Api::tokenReply(Database& db, std::int64_t userId, const std::string& username, const std::string& family) {
  const std::int64_t now = nowSecondsOf(nowMs());
  // Issue and expiry times are in seconds; expires_in reports the whole lifetime, not the time
  // left.
  AccessClaims claims{userId, username, now, now + settings_.accessTtlSeconds, family};
  return json{{"access_token", signAccessToken(claims, secrets_.jwtKey)},
              {"refresh_token", issueRefreshToken(db, userId, family)},
              {"token_type", "Bearer"},
              {"expires_in", settings_.accessTtlSeconds},
              {"user_id", userId},
              {"user", {{"id", userId}, {"username", username}}}};
}

// Checks run in this order: field shapes, throttling, decryption, consistency, freshness, the MAC,
// the one-time nonce and then the password, so cheap checks refuse a request before the database
// or a password hash is touched.
ApiReply Api::loginPreAuth(std::string_view body, std::string_view clientAddress) {
  const json request = parseObject(body);
  const std::string username = trim(requireString(request, "username", 128));
  if (username.empty()) badField("username", "must not be empty");
  const std::string keyPairId = requireString(request, "key-pair-id", 64);
  if (keyPairId.size() != 24 || !isAlnum(keyPairId)) badField("key-pair-id", "must be 24 letters or digits");
  const std::string key = requireString(request, "key", 4096);
  const std::string offset = requireString(request, "offset", 4096);
  const std::string certificate = requireString(request, "certificate", 16384);
  const std::string sign = requireString(request, "sign", 64);
  if (sign.size() != 64) badField("sign", "must be 64 hexadecimal digits");
  if (const std::int64_t waitMs = throttle_.waitMs(username, clientAddress, nowMs()); waitMs > 0) {
    // The wait is rounded up to whole seconds, e.g. 1001 ms gives 2, and sent as the retry
    // interval.
    const auto seconds = static_cast<int>((waitMs + 999) / 1000);
    logEvent(LogLevel::Info, "sign-in refused", {{"reason", "throttled"}});
    throw ApiError(429, "Too many attempts, try again in " + std::to_string(seconds) + " s", 0, seconds);
  }

  const auto& privateKey = secrets_.payloadPrivateKey;
  const auto keyPlain = crypto::decryptData(privateKey, key);
  if (!keyPlain) badField("key", "could not be decrypted");
  const auto offsetPlain = crypto::decryptData(privateKey, offset);
  if (!offsetPlain) badField("offset", "could not be decrypted");
  auto opened = crypto::openPayloadWithSecret(privateKey, certificate, crypto::kSignInMacContext);
  if (!opened) badField("certificate", "could not be decrypted");
  const std::string* certificatePlain = &opened->plaintext;
  // `sign` is a MAC over the three sealed parts under a secret only the sender and we can
  // derive from the certificate's encryption.
  std::string expectedSign = crypto::requestMacHex(opened->secret, {key, offset, certificate});
  crypto::secureZero(opened->secret);

  std::int64_t sentAt = 0;
  {
    // The offset must be an integer with nothing after it, e.g. 12345x is refused.
    const auto [end, ec] = std::from_chars(offsetPlain->data(), offsetPlain->data() + offsetPlain->size(), sentAt);
    if (ec != std::errc() || end != offsetPlain->data() + offsetPlain->size()) badField("offset", "must hold a time in milliseconds");
  }
  const json cert = json::parse(*certificatePlain, nullptr, false);
  if (!cert.is_object()) badField("certificate", "must hold a JSON object");
  const auto timeIt = cert.find("time");
  std::int64_t certTime = -1;
  // The certificate's time may be an integer or a numeric string; a string that does not start
  // with a number leaves -1.
  if (timeIt != cert.end() && timeIt->is_number_integer()) certTime = timeIt->get<std::int64_t>();
  else if (timeIt != cert.end() && timeIt->is_string()) {
    const auto& t = timeIt->get_ref<const std::string&>();
    std::from_chars(t.data(), t.data() + t.size(), certTime);
  }
  const auto textOf = [&cert](const char* field) {
    const auto it = cert.find(field);
    return (it != cert.end() && it->is_string()) ? it->get<std::string>() : std::string();
  };
  const std::string password = textOf("au");
  if (password.empty()) badField("certificate", "must carry the password");

  const auto rejected = [](std::string_view reason) {
    logEvent(LogLevel::Info, "sign-in refused", {{"reason", reason}});
    return ApiError(401, "Incorrect username or password");
  };
  // The three encrypted parts must belong to one request made just now.
  if (*keyPlain != keyPairId || textOf("kid") != keyPairId || textOf("k") != key || certTime != sentAt)
    throw rejected("inconsistent request");
  const std::int64_t now = nowMs();
  // With a window of 60 s, a request sent 61 s before or after the server clock is refused with
  // the clock-skew code rather than the generic refusal, and is not counted as a failure.
  if (std::llabs(now - sentAt) > settings_.loginWindowSeconds * 1000) {
    logEvent(LogLevel::Info, "sign-in refused", {{"reason", "stale request"}});
    throw ApiError(401, "The sign-in request has expired; check the device clock and try again", kLoginClockSkewCode);
  }
  // Both sides are upper-cased so hex case does not matter, then compared in constant time; a
  // mismatch counts toward throttling.
  if (!constantTimeEquals(upper(sign), upper(expectedSign))) {
    throttle_.recordFailure(username, clientAddress, now);
    throw rejected("signature mismatch");
  }

  auto db = pool_.acquire();
  {
    // Each request identifier is accepted once within the freshness window.
    Transaction tx(*db);
    // Nonces seen more than two windows ago are purged; a request passes freshness until one
    // window after its send time, which is at most one window after it was seen, so a purged nonce
    // can no longer be accepted.
    auto purge = db->prepare("DELETE FROM login_nonces WHERE seen_at < ?");
    purge.bind(1, now - 2 * settings_.loginWindowSeconds * 1000);
    purge.run();
    auto nonce = db->prepare("INSERT OR IGNORE INTO login_nonces (nonce, seen_at) VALUES (?, ?)");
    nonce.bind(1, keyPairId).bind(2, now);
    nonce.run();
    // No row changed means the nonce was already stored, so the request is a replay.
    if (db->changes() == 0) throw rejected("replayed request");
    tx.commit();
  }

  auto lookup = db->prepare("SELECT id, username, password_hash FROM users WHERE username = ?");
  lookup.bind(1, username);
  const bool found = lookup.step();
  const std::int64_t userId = found ? lookup.getInt(0) : 0;
  const std::string storedName = found ? lookup.getText(1) : std::string();
  // An unknown user is checked against the decoy hash so both paths spend a password hash's time.
  const std::string hash = found ? lookup.getText(2) : decoyHash_;
  bool passwordOk = false;
  {
    // Holds a hashing slot as createAccount does.
    hashSlots_.acquire();
    passwordOk = verifyPassword(hash, password);
    hashSlots_.release();
  }
  // Unknown user and wrong password give the same refusal and both count toward throttling;
  // success is reported with the username alone.
  if (!found || !passwordOk) {
    throttle_.recordFailure(username, clientAddress, now);
    throw rejected("wrong credentials");
  }
  throttle_.recordSuccess(username);

  Transaction tx(*db);
  // A fresh family id starts the session, and its refresh token row is written in the same
  // transaction.
  json data = tokenReply(*db, userId, storedName, randomToken(16));
  tx.commit();
  logEvent(LogLevel::Info, "signed in", {{"user_id", userId}});
  return ok(std::move(data));
}

ApiReply Api::refresh(std::string_view authorization) {
  constexpr std::string_view prefix = "bearer ";
  if (authorization.size() <= prefix.size() || upper(authorization.substr(0, prefix.size())) != upper(prefix))
    throw ApiError(401, "Missing bearer refresh token");
  const std::string token = trim(authorization.substr(prefix.size()));
  // Overlong tokens are refused before hashing.
  if (token.size() > 512) throw ApiError(401, "The refresh token is invalid");

  auto db = pool_.acquire();
  Transaction tx(*db);
  // Joining users makes a token of a deleted account look invalid.
  auto lookup = db->prepare(
      "SELECT r.id, r.user_id, r.family_id, r.expires_at, r.rotated, r.revoked, u.username"
      " FROM refresh_tokens r JOIN users u ON u.id = r.user_id WHERE r.token_hash = ?");
  lookup.bind(1, sha256HexOf(token));
  if (!lookup.step()) throw ApiError(401, "The refresh token is invalid");
  const std::int64_t rowId = lookup.getInt(0), userId = lookup.getInt(1);
  const std::string family = lookup.getText(2);
  const std::int64_t expiresAt = lookup.getInt(3);
  const bool rotated = lookup.getInt(4) != 0, revoked = lookup.getInt(5) != 0;
  const std::string username = lookup.getText(6);

  const std::int64_t now = nowMs();
  // Revokes every token of the family, records the revocation, commits at once so it outlives the
  // error the caller throws, and adds it to memory so the family's access tokens fail authenticate
  // immediately.
  const auto revokeFamily = [&](const char* event) {
    auto revoke = db->prepare("UPDATE refresh_tokens SET revoked = 1 WHERE family_id = ?");
    revoke.bind(1, family);
    revoke.run();
    auto record = db->prepare("INSERT OR REPLACE INTO revoked_families (family_id, revoked_at) VALUES (?,?)");
    record.bind(1, family).bind(2, now);
    record.run();
    tx.commit();
    revokedFamilies_.add(family, now);
    logEvent(LogLevel::Warn, event, {{"user_id", userId}});
    return ApiError(401, "The refresh token has already been used; please sign in again");
  };
  if (revoked) throw revokeFamily("revoked refresh token presented; session family revoked");
  if (rotated) {
    // Two windows of one session may renew from the same token at nearly the
    // same moment: within the reuse interval the later one gets the pair the
    // first one got. Any later reuse means the token leaked.
    auto successor = db->prepare("SELECT rotated_at, sealed_reply FROM refresh_successors WHERE token_id = ?");
    successor.bind(1, rowId);
    // Reuse is forgiven only when the successor row is at most refreshReuseSeconds old; the stored
    // reply is sealed under the presented token, which is needed to open it. expires_in is cut by
    // the elapsed whole seconds, e.g. 900 s after 30.5 s gives 870, never below 0.
    if (successor.step() && now - successor.getInt(0) <= settings_.refreshReuseSeconds * 1000) {
      const std::int64_t rotatedAt = successor.getInt(0);
      if (const auto sealed = openWithSecret(token, successor.getText(1))) {
        json data = json::parse(*sealed, nullptr, false);
        if (data.is_object()) {
          data["expires_in"] = std::max<std::int64_t>(0, settings_.accessTtlSeconds - (now - rotatedAt) / 1000);
          logEvent(LogLevel::Info, "refresh token presented again within the reuse interval", {{"user_id", userId}});
          return ok(std::move(data));
        }
      }
    }
    // A successor that is too old, missing or unreadable makes the reuse count as a leak and
    // revokes the family.
    throw revokeFamily("refresh token reused; session family revoked");
  }
  // Expiry is checked after the revoked and rotated cases, so presenting an old rotated token
  // still revokes the family.
  if (expiresAt <= now) throw ApiError(401, "The refresh token has expired");

  // The old token is marked rotated and the new pair keeps the family, all before one commit.
  auto markRotated = db->prepare("UPDATE refresh_tokens SET rotated = 1 WHERE id = ?");
  markRotated.bind(1, rowId);
  markRotated.run();
  json data = tokenReply(*db, userId, username, family);
  auto purge = db->prepare("DELETE FROM refresh_successors WHERE rotated_at < ?");
  purge.bind(1, now - settings_.refreshReuseSeconds * 1000);
  purge.run();
  // The new reply is kept sealed under the old token for the reuse interval; with an interval of 0
  // nothing is kept, so any reuse revokes.
  if (settings_.refreshReuseSeconds > 0) {
    auto keep = db->prepare("INSERT OR REPLACE INTO refresh_successors (token_id, rotated_at, sealed_reply) VALUES (?,?,?)");
    keep.bind(1, rowId).bind(2, now).bind(3, sealForSecret(token, data.dump()));
    keep.run();
  }
  tx.commit();
  return ok(std::move(data));
}

// Always throws 501; the declared reply is never returned.
ApiReply Api::singleSignOnUnavailable() const {
  throw ApiError(501, "Single sign-on is not available on this service");
}

std::string Api::requireAirportIdent(Database& db, std::string_view icao) {
  // The code is upper-cased and must be 3 to 8 letters or digits; an unknown one gives 404.
  const std::string ident = upper(icao);
  if (ident.size() < 3 || ident.size() > 8 || !isAlnum(ident)) badField("ICAO", "must be 3 to 8 letters or digits");
  auto stmt = db.prepare("SELECT airport_identifier FROM airports WHERE airport_identifier = ?");
  stmt.bind(1, ident);
  if (!stmt.step()) throw ApiError(404, "Airport " + ident + " not found");
  return ident;
}

ApiReply Api::airportByIcao(std::string_view icao) {
  auto db = pool_.acquire();
  const std::string ident = requireAirportIdent(*db, icao);
  auto stmt = db->prepare("SELECT * FROM airports WHERE airport_identifier = ?");
  stmt.bind(1, ident);
  stmt.step();
  return ok(rowObject(stmt));
}

ApiReply Api::airacs() {
  // The time is passed in seconds; airacBehind marks the previous cycle as the one in force for
  // the database.
  return ok({{"airacs", airacList(nowMs() / 1000, settings_.airacBehind)}});
}

ApiReply Api::runways(std::string_view icao) {
  auto db = pool_.acquire();
  const std::string ident = requireAirportIdent(*db, icao);
  auto stmt = db->prepare(
      "SELECT id, airport_identifier, runway_identifier, runway_magnetic_bearing, runway_true_bearing,"
      " runway_length, runway_width, landing_threshold_elevation, llz_identifier, runway_latitude,"
      " runway_longitude FROM runways WHERE airport_identifier = ? ORDER BY id");
  stmt.bind(1, ident);
  return ok(allRows(stmt));
}

ApiReply Api::frequencies(std::string_view icao) {
  auto db = pool_.acquire();
  const std::string ident = requireAirportIdent(*db, icao);
  auto stmt = db->prepare(
      "SELECT pk_id, airport_identifier, communication_type, callsign, communication_frequency, frequency_units"
      " FROM frequencies WHERE airport_identifier = ? ORDER BY communication_type, communication_frequency");
  stmt.bind(1, ident);
  return ok(allRows(stmt));
}

// Returns whatever index is built now, possibly none, and starts at most one background refresh,
// no more than once a second; callers fall back to SQL while it is absent.
std::shared_ptr<const SearchIndex> Api::searchIndex() {
  // The navigation data change only by an import, which stamps them; the
  // stamp is looked at no more than once a second.
  constexpr std::int64_t kCheckEveryMs = 1000;
  const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch()).count();
  {
    std::lock_guard lock(indexMutex_);
    if (indexRefreshing_ || (index_ && now - indexCheckedAt_ < kCheckEveryMs)) return index_;
    indexRefreshing_ = true;
    indexCheckedAt_ = now;
  }
  // The previous refresh has ended (it cleared the flag), so this joins at once.
  bool started = true;
  try {
    std::lock_guard launch(indexLaunch_);
    // Assigning a new jthread stops and joins the previous one; indexLaunch_ keeps two launches
    // from assigning at once.
    indexThread_ = std::jthread([this](std::stop_token stop) { refreshSearchIndex(stop); });
  } catch (const std::system_error& e) {
    logEvent(LogLevel::Error, "search index failed", {{"error", e.what()}});
    started = false;
  }
  std::lock_guard lock(indexMutex_);
  // If the thread could not start, the flag is cleared so a later call can try again.
  if (!started) indexRefreshing_ = false;
  return index_;
}

void Api::refreshSearchIndex(std::stop_token stop) {
  try {
    auto db = pool_.acquire();
    Transaction snapshot(*db, Transaction::Kind::Read);
    auto stampOf = db->prepare(
        "SELECT group_concat(key || '=' || value, ';') FROM meta WHERE key IN ('navdata_imported_at', 'navdata_version')");
    // The stamp combines the import time and data version; the index is rebuilt only when missing
    // or built for another stamp.
    const std::string stamp = stampOf.step() ? stampOf.getText(0) : std::string();
    bool current = false;
    {
      std::lock_guard lock(indexMutex_);
      current = index_ && stamp == indexStamp_;
    }
    if (!current) {
      const auto started = std::chrono::steady_clock::now();
      // When build returns nothing, the current index is kept.
      if (auto built = SearchIndex::build(*db, stop)) {
        logEvent(LogLevel::Info, "search index built",
                 {{"records", built->recordCount()},
                  {"ms", std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                             .count()}});
        std::lock_guard lock(indexMutex_);
        index_ = std::move(built);
        indexStamp_ = stamp;
      }
    }
  } catch (const std::exception& e) {
    // Searches keep to the database meanwhile.
    logEvent(LogLevel::Error, "search index failed", {{"error", e.what()}});
  }
  // The flag is cleared on every path, including a failed build, so a later check can start
  // another refresh.
  std::lock_guard lock(indexMutex_);
  indexRefreshing_ = false;
}

namespace {

// Index and SQL results arrive as JSON text; the text form splices it into the envelope unparsed,
// the other form parses the whole body once.
ApiReply searchReply(std::string data, BodyForm form) {
  std::string text = "{\"code\":0,\"data\":" + std::move(data) + ",\"message\":\"success\"}";
  if (form == BodyForm::Text) return {200, nullptr, std::move(text)};
  return {200, json::parse(text), {}};
}

}  // namespace

ApiReply Api::searchText(const Query& query, BodyForm form) {
  const std::string* rawKeyword = queryValue(query, "keyword");
  // The keyword is trimmed and upper-cased before its checks, so the 64-byte limit applies after
  // trimming.
  const std::string keyword = rawKeyword ? upper(trim(*rawKeyword)) : std::string();
  if (keyword.empty()) badField("keyword", "is required");
  if (keyword.size() > 64) badField("keyword", "is too long");
  if (std::any_of(keyword.begin(), keyword.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
    badField("keyword", "must not contain control characters");
  const std::string* type = queryValue(query, "type");
  // type may be absent, empty, 'all' or 'airport'; only 'airport' limits the search.
  if (type && !type->empty() && *type != "airport" && *type != "all") badField("type", "must be 'airport' or 'all'");
  TextSearch search;
  search.keyword = keyword;
  search.airportsOnly = type && *type == "airport";
  search.page = queryInteger(query, "page", 1, 10000, 1);
  search.limit = queryInteger(query, "limit", 1, 100, 20);

  if (const auto index = searchIndex()) {
    // An index that cannot answer returns nothing and the SQL search runs instead.
    if (auto data = index->searchText(search)) return searchReply(std::move(*data), form);
  }
  auto db = pool_.acquire();
  return searchReply(jsonText(searchTextSql(*db, search)), form);
}

ApiReply Api::searchByLocation(const Query& query, BodyForm form) {
  LocationSearch search;
  search.lat = queryNumber(query, "lat", -90, 90);
  search.lon = queryNumber(query, "lon", -180, 180);
  search.range = queryNumber(query, "range", 0.1, 500);
  search.limit = queryInteger(query, "limit", 1, 200, 50);
  // Location search uses the index whenever one exists.
  if (const auto index = searchIndex()) return searchReply(index->searchByLocation(search), form);
  auto db = pool_.acquire();
  return searchReply(jsonText(searchByLocationSql(*db, search)), form);
}

ApiReply Api::history(std::int64_t userId) {
  auto db = pool_.acquire();
  // The LEFT JOIN's last column tells whether an airport entry still has its airport row; entries
  // come newest first.
  auto stmt = db->prepare(
      "SELECT h.history_id, h.item_type, h.item_id, h.created_at, a.rowid IS NOT NULL FROM history h"
      " LEFT JOIN airports a ON h.item_type = 'airport' AND a.id = CAST(h.item_id AS INTEGER)"
      " WHERE h.user_id = ? ORDER BY h.created_at DESC, h.history_id DESC");
  stmt.bind(1, userId);
  auto airport = db->prepare("SELECT * FROM airports WHERE id = ?");
  json list = json::array();
  while (stmt.step()) {
    json entry = {{"history_id", stmt.getInt(0)},
                  {"item_type", stmt.getText(1)},
                  {"item_id", stmt.getText(2)},
                  {"created_at", isoTime(stmt.getInt(3))},
                  {"data", nullptr}};
    // For a live airport entry item_id is sent as an integer and data holds the airport row; other
    // entries keep a text id and null data.
    if (stmt.getInt(4) != 0) {
      std::int64_t id = 0;
      const std::string itemId = stmt.getText(2);
      std::from_chars(itemId.data(), itemId.data() + itemId.size(), id);
      entry["item_id"] = id;
      airport.bind(1, id);
      if (airport.step()) entry["data"] = rowObject(airport);
      // Reset so the statement can be bound again for the next entry.
      airport.reset();
    }
    list.push_back(std::move(entry));
  }
  return ok({{"history", std::move(list)}});
}

ApiReply Api::historyAdd(std::int64_t userId, std::string_view body) {
  const json request = parseObject(body);
  const std::string itemType = requireString(request, "item_type", 32);
  // item_type must be lower-case letters or underscores.
  if (!std::all_of(itemType.begin(), itemType.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; }))
    badField("item_type", "must be a lower-case word");
  const json& rawId = requireMember(request, "item_id");
  std::string itemId;
  if (rawId.is_number_integer()) itemId = std::to_string(rawId.get<std::int64_t>());
  else if (rawId.is_string() && !rawId.get_ref<const std::string&>().empty() && rawId.get_ref<const std::string&>().size() <= 64)
    itemId = rawId.get<std::string>();
  else badField("item_id", "must be an integer or a short text");

  auto db = pool_.acquire();
  if (itemType == "airport") {
    std::int64_t id = 0;
    // An airport id must be an integer with nothing after it and must exist; it is then rewritten
    // in canonical form, e.g. 007 becomes 7, so one airport never takes two entries.
    const auto [end, ec] = std::from_chars(itemId.data(), itemId.data() + itemId.size(), id);
    if (ec != std::errc() || end != itemId.data() + itemId.size()) badField("item_id", "must be an airport id");
    auto exists = db->prepare("SELECT 1 FROM airports WHERE id = ?");
    exists.bind(1, id);
    if (!exists.step()) throw ApiError(404, "Airport " + itemId + " not found");
    itemId = std::to_string(id);
  }
  Transaction tx(*db);
  auto upsert = db->prepare(
      "INSERT INTO history (user_id, item_type, item_id, created_at) VALUES (?,?,?,?)"
      " ON CONFLICT(user_id, item_type, item_id) DO UPDATE SET created_at = excluded.created_at");
  upsert.bind(1, userId).bind(2, itemType).bind(3, itemId).bind(4, nowMs());
  upsert.run();
  // Adding an existing item only moves its time forward, so its id is read back rather than taken
  // from the insert.
  auto id = db->prepare("SELECT history_id FROM history WHERE user_id = ? AND item_type = ? AND item_id = ?");
  id.bind(1, userId).bind(2, itemType).bind(3, itemId);
  id.step();
  const std::int64_t historyId = id.getInt(0);
  // Keep the 100 most recent entries per user.
  auto trim = db->prepare(
      "DELETE FROM history WHERE user_id = ?1 AND history_id NOT IN (SELECT history_id FROM history"
      " WHERE user_id = ?1 ORDER BY created_at DESC, history_id DESC LIMIT 100)");
  trim.bind(1, userId);
  trim.run();
  tx.commit();
  return ok({{"history_id", historyId}});
}

ApiReply Api::historyDelete(std::int64_t userId, std::string_view body) {
  const json request = parseObject(body);
  const json& ids = requireMember(request, "history_ids");
  if (!ids.is_array()) badField("history_ids", "must be an array of ids");
  // At most 1000 ids; each is an integer or a non-empty text holding one.
  if (ids.size() > 1000) badField("history_ids", "has too many ids");
  std::vector<std::int64_t> values;
  for (const auto& id : ids) {
    if (id.is_number_integer()) values.push_back(id.get<std::int64_t>());
    else if (id.is_string()) {
      const auto& text = id.get_ref<const std::string&>();
      std::int64_t value = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (ec != std::errc() || end != text.data() + text.size() || text.empty()) badField("history_ids", "must hold integer ids");
      values.push_back(value);
    } else {
      badField("history_ids", "must hold integer ids");
    }
  }
  auto db = pool_.acquire();
  Transaction tx(*db);
  auto remove = db->prepare("DELETE FROM history WHERE user_id = ? AND history_id = ?");
  int deleted = 0;
  // Matching on user id too means ids of other users or unknown ids delete nothing and add 0; a
  // repeated id counts once.
  for (const auto id : values) {
    remove.bind(1, userId).bind(2, id);
    remove.run();
    deleted += db->changes();
    remove.reset();
  }
  tx.commit();
  return ok({{"deleted", deleted}});
}

ApiReply Api::pinboard(std::int64_t userId) {
  auto db = pool_.acquire();
  auto stmt = db->prepare("SELECT pin_id, chart_id, created_at FROM pinboard WHERE user_id = ? ORDER BY created_at DESC, pin_id DESC");
  stmt.bind(1, userId);
  json list = json::array();
  while (stmt.step()) {
    const std::string created = isoTime(stmt.getInt(2));
    const std::string chartId = stmt.getText(1);
    // When a chart lookup is set and knows the chart, its record is sent with chart_id at the top
    // level; otherwise a placeholder with null fields carries chart_id inside data.
    if (auto record = chartRecords_ ? chartRecords_(chartId) : std::nullopt) {
      list.push_back({{"pin_id", stmt.getInt(0)}, {"chart_id", chartId}, {"created_at", created}, {"data", std::move(*record)}});
      continue;
    }
    list.push_back({{"pin_id", stmt.getInt(0)},
                    {"created_at", created},
                    {"data",
                     {{"chart_id", chartId},
                      {"airport_icao", nullptr},
                      {"name", nullptr},
                      {"type", nullptr},
                      {"geo_collaborated", false},
                      {"recommend_procedures", json::array()},
                      {"recommend_runways", json::array()},
                      {"url", nullptr},
                      {"created_at", created}}}});
  }
  return ok({{"pinboard", std::move(list)}});
}

ApiReply Api::pinboardPost(std::int64_t userId, std::string_view body) {
  const json request = parseObject(body);
  const std::string action = requireString(request, "action", 16);
  // add and pin mean the same, as do remove and unpin.
  const bool add = action == "add" || action == "pin";
  if (!add && action != "remove" && action != "unpin") badField("action", "must be add, remove, pin or unpin");
  const json& rawChart = requireMember(request, "chart_id");
  std::string chartId;
  if (rawChart.is_number_integer()) chartId = std::to_string(rawChart.get<std::int64_t>());
  else if (rawChart.is_string()) chartId = rawChart.get<std::string>();
  else badField("chart_id", "must be a text or an integer");
  // An integer id becomes decimal text; the id must be 1 to 128 printable ASCII characters without
  // spaces.
  if (chartId.empty() || chartId.size() > 128 ||
      !std::all_of(chartId.begin(), chartId.end(), [](char c) { return c > 0x20 && c < 0x7f; }))
    badField("chart_id", "must be 1 to 128 visible characters");

  auto db = pool_.acquire();
  // Both directions are idempotent, so a retried request changes nothing.
  if (add) {
    auto insert = db->prepare("INSERT OR IGNORE INTO pinboard (user_id, chart_id, created_at) VALUES (?,?,?)");
    insert.bind(1, userId).bind(2, chartId).bind(3, nowMs());
    insert.run();
  } else {
    auto remove = db->prepare("DELETE FROM pinboard WHERE user_id = ? AND chart_id = ?");
    remove.bind(1, userId).bind(2, chartId);
    remove.run();
  }
  return ok(nullptr);
}

}  // namespace vireo::service
