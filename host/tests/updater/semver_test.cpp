/*
 * Tests SemVer::parse and SemVer ordering. A table of offered/running pairs checks that > holds
 * only when the offered version outranks the running one. Lists check the texts parse must refuse
 * and that parsed versions print back unchanged.
 */
#include <gtest/gtest.h>

#include "semver.hpp"

namespace vireo::updater {
namespace {

struct OrderCase {
  const char* offered;
  const char* running;
  bool newer;
};

class SemVerOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(SemVerOrder, OfferedIsNewerOnlyWhenItOutranksTheRunningVersion) {
  const auto& c = GetParam();
  auto offered = SemVer::parse(c.offered);
  auto running = SemVer::parse(c.running);
  // ASSERT stops the case before dereferencing if either text failed to parse.
  ASSERT_TRUE(offered && running);
  EXPECT_EQ(*offered > *running, c.newer) << c.offered << " vs " << c.running;
}

// The core version is compared first. A pre-release ranks below its release, and when one
// pre-release is a prefix of the other, the longer one ranks higher (alpha.1 over alpha).
INSTANTIATE_TEST_SUITE_P(Table, SemVerOrder,
                         testing::Values(OrderCase{"1.7.2", "1.7.2", false},          //
                                         OrderCase{"1.7.3", "1.7.2", true},           //
                                         OrderCase{"1.7.1", "1.7.2", false},          //
                                         OrderCase{"1.8.0-beta.1", "1.7.2", true},    //
                                         OrderCase{"1.7.2-rc.1", "1.7.2", false},     //
                                         OrderCase{"1.7.10", "1.7.9", true},          // numeric, not text
                                         OrderCase{"2.0.0", "1.99.99", true},         //
                                         OrderCase{"1.7.2", "1.7.2-rc.1", true},      //
                                         OrderCase{"1.0.0-rc.11", "1.0.0-rc.2", true},  // numeric identifiers
                                         OrderCase{"1.0.0-rc.a", "1.0.0-rc.9", true},   // text outranks number
                                         OrderCase{"1.0.0-alpha.1", "1.0.0-alpha", true},
                                         OrderCase{"1.7.2+build.9", "1.7.2+build.1", false}));  // build ignored

TEST(SemVerParse, RejectsWhatIsNotASemanticVersion) {
  // These lack parts, have an extra part, leading zeros, empty pre-release or build, bad
  // characters or a leading space. The last is 2^64, one past the largest 64-bit unsigned value.
  for (const char* text : {"", "1", "1.7", "1.7.2.1", "01.7.2", "1.07.2", "1.7.x", "1.7.2-", "1.7.2-rc.01",
                           "1.7.2-r$c", "1.7.2+", " 1.7.2", "18446744073709551616.0.0"})
    EXPECT_FALSE(SemVer::parse(text)) << '"' << text << '"';
}

TEST(SemVerParse, RoundTrips) {
  // Build metadata is kept for printing even though ordering ignores it.
  for (const char* text : {"1.7.2", "0.0.0", "1.8.0-beta.1", "1.0.0-rc.1+exp.sha.5114f85"})
    EXPECT_EQ(SemVer::parse(text)->toString(), text);
}

}  // namespace
}  // namespace vireo::updater
