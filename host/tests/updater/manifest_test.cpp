/*
 * Tests parseManifest on JSON bodies and isRfc3339DateTime on timestamp text. The tables check
 * which platform entry is chosen from an ordered key list, and the top-level url/signature form
 * used when there is no platforms object. They also check that each malformed field is rejected
 * with a message starting a known way. Each table case carries a name, which the instantiation
 * lambda turns into the test id.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "error.hpp"
#include "manifest.hpp"

namespace vireo::updater {
namespace {

// Most specific first: in the Both case linux-x86_64-run wins even though the JSON lists it
// second.
const std::vector<std::string> kLinuxKeys = {"linux-x86_64-run", "linux-x86_64"};

struct TargetCase {
  const char* name;
  const char* platforms;
  // expectedUrl: the url parseManifest must return for that platforms object.
  const char* expectedUrl;  // nullptr: an error is expected
};

class ManifestTarget : public testing::TestWithParam<TargetCase> {};

TEST_P(ManifestTarget, PicksTheMostSpecificKeyPresent) {
  const auto& c = GetParam();
  // Only the platforms object varies; version is a valid 1.7.3, so only the target choice can
  // fail.
  std::string body = std::string(R"({"version":"1.7.3","platforms":)") + c.platforms + "}";
  if (c.expectedUrl) {
    EXPECT_EQ(parseManifest(body, kLinuxKeys).url, c.expectedUrl);
  } else {
    try {
      parseManifest(body, kLinuxKeys);
      FAIL() << "expected an error";
    } catch (const UpdaterError& e) {
      // When no listed key is present, the error is the same missing-url message an entry without
      // url gets.
      EXPECT_STREQ(e.what(), "the `url` field was not set on the updater response");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ManifestTarget,
    testing::Values(
        TargetCase{"GenericOnly", R"({"linux-x86_64":{"url":"https://u/generic","signature":"s"}})", "https://u/generic"},
        TargetCase{"Both", R"({"linux-x86_64":{"url":"https://u/generic","signature":"s"},
                              "linux-x86_64-run":{"url":"https://u/run","signature":"s"}})",
                   "https://u/run"},
        TargetCase{"Neither", R"({"windows-x86_64-nsis":{"url":"https://u/exe","signature":"s"}})", nullptr},
        TargetCase{"Empty", R"({})", nullptr}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

// The key list decides the order, not the JSON: nsis is listed first, so it beats the generic
// windows entry.
TEST(ManifestTarget, WindowsKeysAreKeptForTheWindowsBuild) {
  const std::vector<std::string> windows = {"windows-x86_64-nsis", "windows-x86_64"};
  auto m = parseManifest(R"({"version":"1.7.3","platforms":{
      "windows-x86_64":{"url":"https://u/zip","signature":"s"},
      "windows-x86_64-nsis":{"url":"https://u/nsis","signature":"s"}}})",
                         windows);
  EXPECT_EQ(m.url, "https://u/nsis");
}

// Without platforms, url and signature come from the top level. raw keeps the whole JSON, so
// fields such as notes stay reachable there too.
TEST(Manifest, TopLevelUrlAndSignatureWithoutPlatforms) {
  auto m = parseManifest(R"({"version":"1.7.3","notes":"Fixes","pub_date":"2026-12-01T08:00:00Z",
                             "url":"https://u/one","signature":"c2ln"})",
                         kLinuxKeys);
  EXPECT_EQ(m.versionText, "1.7.3");
  EXPECT_EQ(m.notes, "Fixes");
  EXPECT_EQ(m.pubDate, "2026-12-01T08:00:00Z");
  EXPECT_EQ(m.url, "https://u/one");
  EXPECT_EQ(m.signature, "c2ln");
  EXPECT_EQ(m.raw["notes"], "Fixes");
}

struct ErrorCase {
  const char* name;
  const char* body;
  const char* messageStart;
};

class ManifestError : public testing::TestWithParam<ErrorCase> {};

TEST_P(ManifestError, IsRejectedWithItsReason) {
  const auto& c = GetParam();
  try {
    parseManifest(c.body, kLinuxKeys);
    FAIL() << "expected an error";
  } catch (const UpdaterError& e) {
    // rfind(prefix, 0) == 0 checks that the message starts with messageStart; the text after the
    // colon may vary.
    EXPECT_EQ(std::string(e.what()).rfind(c.messageStart, 0), 0u) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ManifestError,
    testing::Values(
        ErrorCase{"PubDateUnparseable", R"({"version":"1.7.3","pub_date":"yesterday","url":"https://u","signature":"s"})",
                  "invalid value for `pub_date`:"},
        ErrorCase{"PubDateImpossibleDay",
                  R"({"version":"1.7.3","pub_date":"2026-02-29T10:00:00Z","url":"https://u","signature":"s"})",
                  "invalid value for `pub_date`:"},
        ErrorCase{"PubDateWithoutOffset",
                  R"({"version":"1.7.3","pub_date":"2026-02-20T10:00:00","url":"https://u","signature":"s"})",
                  "invalid value for `pub_date`:"},
        ErrorCase{"MissingUrl", R"({"version":"1.7.3","platforms":{"linux-x86_64":{"signature":"s"}}})",
                  "the `url` field was not set on the updater response"},
        ErrorCase{"MissingSignature", R"({"version":"1.7.3","platforms":{"linux-x86_64":{"url":"https://u"}}})",
                  "the `signature` field was not set on the updater response"},
        ErrorCase{"TopLevelMissingSignature", R"({"version":"1.7.3","url":"https://u"})",
                  "the `signature` field was not set on the updater response"},
        ErrorCase{"BadVersion", R"({"version":"1.7","url":"https://u","signature":"s"})", "invalid value for `version`:"},
        ErrorCase{"NoVersion", R"({"url":"https://u","signature":"s"})", "the `version` field was not set"},
        ErrorCase{"NotJson", R"(<html>oops</html>)", "the update manifest is not a JSON object"}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

// Accepted: lowercase t and z, fractional seconds, negative offsets and second 60. Rejected: date
// only, month 13, hour 24, one-digit offset hour, empty fraction and trailing text.
TEST(Rfc3339, AcceptsTheDateTimeForms) {
  for (const char* text : {"2026-12-15T12:30:00Z", "2026-12-15t12:30:00z", "2026-12-15T12:30:00.123456+08:00",
                           "2024-02-29T00:00:00-05:30", "2026-12-31T23:59:60Z"})
    EXPECT_TRUE(isRfc3339DateTime(text)) << text;
  for (const char* text : {"2026-12-15", "2026-13-01T00:00:00Z", "2026-12-15T24:00:00Z", "2026-12-15T12:30:00+8:00",
                           "2026-12-15T12:30:00.Z", "2026-12-15T12:30:00Zjunk"})
    EXPECT_FALSE(isRfc3339DateTime(text)) << text;
}

}  // namespace
}  // namespace vireo::updater
