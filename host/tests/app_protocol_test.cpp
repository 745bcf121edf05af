/*
 * Tests how app requests map to stored files, which bytes and content types are served, and which
 * security headers come from the store's recorded policy. Stores are built from the embedded
 * fixture or packed inline. Together the cases pin down that every request resolves to a stored
 * key or the main page, never to a path outside the store.
 */
#include <gtest/gtest.h>

#include <map>

#include "fixture_store.hpp"
#include "protocol/app_protocol.hpp"
#include "store_pack.hpp"

namespace vireo::protocol {
namespace {

using vireo::testing::bytesOf;
using vireo::testing::fixtureStore;
using vireo::testing::readFixture;

// A directory-like request tries "<path>.html" and then "<path>/index.html". Percent escapes are
// decoded once, and anything unresolvable falls back to "/index.html".
TEST(AppProtocol, ResolvesRequestPathsWithinTheStoreOnly) {
  const store::AssetStore assets = fixtureStore();
  const struct {
    std::string_view request;
    std::string_view served;
  } cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/developer", "/developer.html"},
      {"/developer/", "/developer.html"},
      {"/developer.html", "/developer.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/assets/app.js", "/assets/app.js"},
      {"/assets/%61pp.js", "/assets/app.js"},
      {"/%64eveloper", "/developer.html"},
      // Names of no stored file show the main page.
      {"/nothing/here", "/index.html"},
      {"/assets/missing.js", "/index.html"},
      {"/developer//", "/index.html"},
      // Dot segments and escapes are plain characters of a key, never a way out.
      {"/../developer.html", "/index.html"},
      {"/assets/../developer", "/index.html"},
      {"/%2e%2e/%2e%2e/etc/passwd", "/index.html"},
      {"/..%2fdeveloper", "/index.html"},
      {"/%00/developer", "/index.html"},
      // Malformed escapes.
      {"/%zz", "/index.html"},
      {"/developer%", "/index.html"},
      {"/developer%2", "/index.html"},
      {"/%g0developer", "/index.html"},
  };
  for (const auto& c : cases) {
    // The result must be present for every case, because the fallback always exists in the fixture
    // store.
    const auto file = resolve(assets, c.request);
    ASSERT_TRUE(file) << c.request;
    EXPECT_EQ(file->key, c.served) << "request '" << c.request << "'";
  }
}

// Compares the served bytes with the raw fixture files, which proves the stored compression is
// undone before serving.
TEST(AppProtocol, ServesDecompressedBytesWithTheServedFilesType) {
  const store::AssetStore assets = fixtureStore();
  const struct {
    std::string_view request;
    std::string_view fixture;
    std::string_view type;
  } cases[] = {
      {"/", "index.html", "text/html"},
      {"/developer", "developer.html", "text/html"},
      {"/assets/app.js", "assets/app.js", "text/javascript"},
      {"/assets/worker.mjs", "assets/worker.mjs", "text/javascript"},
      {"/assets/style.css", "assets/style.css", "text/css"},
      {"/manifest.json", "manifest.json", "application/json"},
      {"/assets/empty.txt", "assets/empty.txt", "text/plain"},
      // No extension: the type comes from the content.
      {"/assets/pixel", "assets/pixel", "image/png"},
      // The fallback page is HTML whatever the request looked like.
      {"/assets/missing.js", "index.html", "text/html"},
  };
  for (const auto& c : cases) {
    const ServeResult result = serve(assets, c.request);
    ASSERT_TRUE(result.response) << c.request;
    EXPECT_EQ(result.response->contentType, c.type) << c.request;
    // The fixture path is built from the served file's own name. For a fallback, that is
    // index.html rather than the requested name.
    EXPECT_EQ(result.response->body, readFixture(std::string(VIREO_FIXTURE_DIR) + "/" + std::string(c.fixture))) << c.request;
  }
}

TEST(AppProtocol, ContentTypeByExtensionIgnoresCase) {
  EXPECT_EQ(contentTypeFor("/m/module.WASM", {}), "application/wasm");
  EXPECT_EQ(contentTypeFor("/Logo.PNG", {}), "image/png");
  // A dot in a folder name is not an extension, so the type comes from the plain-text content.
  EXPECT_EQ(contentTypeFor("/fonts.v2/readme", bytesOf("plain words\n")), "text/plain");
}

// Resolution still works for existing files, but the fallback needs "/index.html". When it is
// absent the result is a 404 error instead of a response.
TEST(AppProtocol, StoreWithoutMainPageFailsInsteadOfGuessing) {
  const auto packed = store::packStore({{"/developer.html", bytesOf("<p>dev</p>")}}, 0);
  const auto assets = store::AssetStore::open(packed);
  ASSERT_TRUE(assets);
  EXPECT_EQ(serve(*assets, "/developer").response->key, "/developer.html");
  const ServeResult missing = serve(*assets, "/anything");
  EXPECT_FALSE(missing.response);
  ASSERT_TRUE(missing.error);
  EXPECT_EQ(missing.error->status, 404);
}

// The policy must be a single non-empty line. A trailing newline is stripped, while a second line
// or a blank policy makes securityHeaders throw rather than emit a header.
TEST(AppProtocol, SecurityHeadersCarryTheRecordedPolicy) {
  const std::string policy = "default-src 'self'; script-src 'self' 'sha256-abc='";
  const struct {
    const char* name;
    std::vector<store::PackInput> files;
    std::string csp;  // empty: no policy header
    bool throws;
  } cases[] = {
      {"recorded", {{"/index.html", bytesOf("<p>")}, {std::string(kSecurityPolicyKey), bytesOf(policy + "\n")}}, policy, false},
      {"none recorded", {{"/index.html", bytesOf("<p>")}}, "", false},
      {"two lines", {{std::string(kSecurityPolicyKey), bytesOf(policy + "\nX-Evil: 1\n")}}, "", true},
      {"empty", {{std::string(kSecurityPolicyKey), bytesOf("\n")}}, "", true},
  };
  for (const auto& c : cases) {
    const auto packed = store::packStore(c.files, 0);
    const auto assets = store::AssetStore::open(packed);
    ASSERT_TRUE(assets) << c.name;
    // Throwing cases skip the header checks, since no header list exists for them.
    if (c.throws) {
      EXPECT_THROW(securityHeaders(*assets), std::runtime_error) << c.name;
      continue;
    }
    std::map<std::string, std::string> headers;
    for (const Header& h : securityHeaders(*assets)) headers[h.name] = h.value;
    EXPECT_EQ(headers.count("Content-Security-Policy"), c.csp.empty() ? 0u : 1u) << c.name;
    if (!c.csp.empty()) {
      EXPECT_EQ(headers["Content-Security-Policy"], c.csp) << c.name;
    }
    // These two headers appear whether or not a policy is recorded.
    EXPECT_EQ(headers["X-Content-Type-Options"], "nosniff") << c.name;
    EXPECT_EQ(headers["Referrer-Policy"], "no-referrer") << c.name;
  }
}

// The app origin needs the exact host "app" followed by a slash. A longer host, another scheme or
// a missing path is not the app.
TEST(AppProtocol, RecognisesOnlyTheAppOrigin) {
  const struct {
    std::string_view url;
    bool app;
  } cases[] = {
      {"vireo://app/index.html", true},
      {"vireo://app/", true},
      {"vireo://app", false},
      {"vireo://application/index.html", false},
      {"vireo://app.evil/index.html", false},
      {"https://app/index.html", false},
      {"vireo://other/index.html", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isAppUrl(c.url), c.app) << c.url;
  EXPECT_TRUE(isOnOrigin("http://127.0.0.1:3515/index.html", kDevServerOrigin));
  // A port that only starts with the same digits is a different origin.
  EXPECT_FALSE(isOnOrigin("http://127.0.0.1:35150/index.html", kDevServerOrigin));
}

}  // namespace
}  // namespace vireo::protocol
