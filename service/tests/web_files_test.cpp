// The built interface over real HTTP: what goes out compressed, and that it is the file.
#include <brotli/decode.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "service_fixture.hpp"
#include "web_files.hpp"

namespace vireo::service {
namespace {

using testing::TestService;

// Decodes into a fixed 1 MiB buffer, and BrotliDecoderDecompress shrinks size to the bytes
// actually written. Input that is not brotli, or that expands past the buffer, yields the "<not
// brotli>" marker instead, so the comparisons below fail with a readable value rather than
// crashing.
std::string unbrotli(const std::string& packed) {
  std::string out(1 << 20, '\0');
  std::size_t size = out.size();
  if (BrotliDecoderDecompress(packed.size(), reinterpret_cast<const std::uint8_t*>(packed.data()), &size,
                              reinterpret_cast<std::uint8_t*>(out.data())) != BROTLI_DECODER_RESULT_SUCCESS)
    return "<not brotli>";
  out.resize(size);
  return out;
}

// A token counts only when it is exactly "br" with no q or with a positive q. q=0 and q=0.000 both
// refuse it, "brotli" is a different token, and spaces around the token and its parameters are
// tolerated.
TEST(AcceptEncoding, BrotliIsAcceptedOnlyWhenListedWithAWeight) {
  const struct {
    const char* header;
    bool accepted;
  } cases[] = {
      {"gzip, deflate, br, zstd", true}, {"br", true},        {"br;q=0.5, gzip", true}, {"gzip, br;q=0", false},
      {"br;q=0.000", false},            {"gzip, deflate", false}, {"", false},        {"brotli", false},
      {" br ; q=1", true},
  };
  // Streaming the header into the failure message tells which row failed.
  for (const auto& c : cases) EXPECT_EQ(acceptsBrotli(c.header), c.accepted) << c.header;
}

TEST(WebRoot, LinksOutOfTheRootAreRefusedEvenToASiblingWithTheSamePrefix) {
  // The process id keeps parallel runs apart. remove_all first clears a directory left behind by a
  // run whose assertions returned early.
  const auto dir = std::filesystem::temp_directory_path() / ("vireo-webroot-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "web");
  // "web-private" starts with the same characters as "web", so a plain string-prefix check on the
  // resolved path would let the link below through. The test expects whole path components to be
  // compared.
  std::filesystem::create_directories(dir / "web-private");
  std::ofstream(dir / "web" / "index.html") << "page";
  std::ofstream(dir / "web-private" / "secret.txt") << "secret";
  // One link leaves the root for the sibling and one loops back into the root itself. Only the
  // first must be refused.
  std::filesystem::create_directory_symlink(dir / "web-private", dir / "web" / "private");
  std::filesystem::create_directory_symlink(dir / "web", dir / "web" / "self");

  const WebFiles files(dir / "web");
  const auto refused = files.resolve("/private/secret.txt");
  ASSERT_TRUE(std::holds_alternative<WebFileRefusal>(refused));
  // An escape is reported as 404, not 403, so a client cannot tell a refused file from a missing
  // one.
  EXPECT_EQ(std::get<WebFileRefusal>(refused).status, 404);
  const auto inside = files.resolve("/self/index.html");
  ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(inside));
  // The result is the canonical target, so "/self/index.html" comes back as the plain index.html
  // path with the link collapsed.
  EXPECT_EQ(std::get<std::filesystem::path>(inside), std::filesystem::canonical(dir / "web" / "index.html"));
  std::filesystem::remove_all(dir);
}

// One TestService is shared by every test in the suite, and the two assets are written into its
// web root before any test runs. Tests that rewrite files, as the changed-file test does with
// index.html, leave that state for the tests that follow.
class WebFilesOverHttp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    service = new TestService();
    std::ofstream(service->settings.webRoot / "assets" / "big.js") << bundle();
    // A run of one byte compresses extremely well, so if it goes out uncompressed the decision was
    // made by file type, not by size.
    std::ofstream(service->settings.webRoot / "assets" / "logo.png") << std::string(2000, 'p');
  }
  static void TearDownTestSuite() {
    delete service;
    service = nullptr;
  }
  // Each line is about 30 bytes, so the text is about 120 KB. That fits the 1 MiB decode buffer,
  // and its repetition lets it shrink below a third, which the test checks.
  static std::string bundle() {
    std::string text;
    for (int i = 0; i < 4000; ++i) text += "export const value" + std::to_string(i) + " = " + std::to_string(i * 7) + ";\n";
    return text;
  }
  static TestService* service;
};
TestService* WebFilesOverHttp::service = nullptr;

TEST_F(WebFilesOverHttp, TextAssetsGoOutAsBrotliToClientsThatAcceptIt) {
  auto client = service->client();
  // Without this the HTTP client would decode br itself, and the test could not see the bytes on
  // the wire.
  client.set_decompress(false);
  const auto packed = client.Get("/assets/big.js", {{"Accept-Encoding", "gzip, deflate, br"}});
  ASSERT_TRUE(packed);
  EXPECT_EQ(packed->status, 200);
  EXPECT_EQ(packed->get_header_value("Content-Encoding"), "br");
  // Exactly one Content-Encoding header, so the encoding cannot have been added twice.
  EXPECT_EQ(packed->get_header_value_count("Content-Encoding"), 1u);
  EXPECT_EQ(packed->get_header_value("Vary"), "Accept-Encoding");
  EXPECT_LT(packed->body.size(), bundle().size() / 3);
  EXPECT_EQ(unbrotli(packed->body), bundle());

  // Served from memory the second time, the same bytes.
  const auto again = client.Get("/assets/big.js", {{"Accept-Encoding", "br"}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, packed->body);

  // A client listing only gzip gets the identity body; only brotli is ever applied.
  const auto plain = client.Get("/assets/big.js", {{"Accept-Encoding", "gzip"}});
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->has_header("Content-Encoding"));
  EXPECT_EQ(plain->body, bundle());
}

TEST_F(WebFilesOverHttp, BinaryAssetsAreSentAsTheyAre) {
  auto client = service->client();
  client.set_decompress(false);
  const auto png = client.Get("/assets/logo.png", {{"Accept-Encoding", "br"}});
  ASSERT_TRUE(png);
  EXPECT_FALSE(png->has_header("Content-Encoding"));
  EXPECT_EQ(png->body, std::string(2000, 'p'));
}

// Relies on the fixture's index.html holding the first title below. Afterwards the shared root
// serves the rebuilt page to any later test in this suite.
TEST_F(WebFilesOverHttp, AChangedFileIsServedAnewNotFromMemory) {
  auto client = service->client();
  client.set_decompress(false);
  const auto page = service->settings.webRoot / "index.html";
  const auto first = client.Get("/", {{"Accept-Encoding", "br"}});
  ASSERT_TRUE(first);
  EXPECT_EQ(unbrotli(first->body), "<!doctype html><title>Vireo</title>");
  std::ofstream(page) << "<!doctype html><title>Vireo, rebuilt</title>";
  const auto second = client.Get("/", {{"Accept-Encoding", "br"}});
  ASSERT_TRUE(second);
  EXPECT_EQ(unbrotli(second->body), "<!doctype html><title>Vireo, rebuilt</title>");
}

// Uses its own service because the policy file is read at start: stop, write the file, then start
// again. The trailing newline written here must be trimmed, since the header is expected without
// it.
TEST(WebRootHeaders, PagesAndAssetsCarryTheBuiltPolicy) {
  TestService service;
  service.stop();
  const std::string policy = "default-src 'self'; script-src 'self' 'sha256-abc='; object-src 'none'";
  std::ofstream(service.settings.webRoot / "content-security-policy.txt") << policy << "\n";
  service.start();
  auto client = service.client();
  // A page, a path that names no written file, and an asset all answer 200 and carry the same
  // three headers.
  for (const char* path : {"/", "/airports/EGLL", "/assets/app.js"}) {
    const auto res = client.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 200) << path;
    EXPECT_EQ(res->get_header_value("Content-Security-Policy"), policy) << path;
    EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff") << path;
    EXPECT_EQ(res->get_header_value("Referrer-Policy"), "no-referrer") << path;
  }
  // The backend's own replies are not pages.
  const auto api = client.Get("/vireo-api/info/airac");
  ASSERT_TRUE(api);
  EXPECT_FALSE(api->has_header("Content-Security-Policy"));
}

}  // namespace

}  // namespace vireo::service
