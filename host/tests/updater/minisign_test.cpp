/*
 * Tests Updater::verifyInstaller against signatures made by the real minisign program. A suite
 * fixture creates one installer, two key pairs and four signatures with different trusted
 * comments, all once. Each rejection case must throw UpdaterError with a given phrase in its
 * message. Other tests cover turning off the signed-version check, how key ids print, and that a
 * missing or broken public key refuses every installer.
 */
#include <functional>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "error.hpp"
#include "test_support.hpp"
#include "updater.hpp"

namespace vireo::updater {
namespace {

using test::TempDir;

// Keys and signatures made once by the real minisign program.
class SignatureFixture : public testing::Test {
 public:
  // Runs minisign once for the whole suite. The results are static, so the parameter lambdas,
  // which run outside any fixture object, can reach them.
  static void SetUpTestSuite() {
    // TempDir cannot be copied, so it is made on the heap here and deleted in TearDownTestSuite.
    dir_ = new TempDir();
    const auto& d = dir_->path();
    // 4096 filler bytes after the script; OneByteChanged flips a bit at size/2, inside this
    // filler.
    installer_ = std::string("#!/bin/sh\necho installing\n") + std::string(4096, '\x5a');
    test::writeFile(d / "installer.run", installer_);
    release_ = test::generateKeyPair(d, "release");
    other_ = test::generateKeyPair(d, "other");
    // goodSig_ names version 1.7.3, otherKeySig_ uses the other key, oldVersionSig_ names 1.7.1,
    // and unboundSig_ names no version.
    goodSig_ = test::signFile(release_, d / "installer.run", "timestamp:1765800000\tfile:installer.run\tversion:1.7.3");
    otherKeySig_ = test::signFile(other_, d / "installer.run", "timestamp:1765800000\tversion:1.7.3");
    oldVersionSig_ = test::signFile(release_, d / "installer.run", "timestamp:1765000000\tversion:1.7.1");
    unboundSig_ = test::signFile(release_, d / "installer.run", "timestamp:1765000000\tfile:installer.run");
  }
  static void TearDownTestSuite() { delete dir_; }

  // Each call builds a fresh Updater that trusts only release_, running 1.7.2.
  static Updater updater(bool requireSignedVersion = true) {
    UpdaterSettings s;
    s.publicKey = release_.publicKeySetting();
    s.currentVersion = "1.7.2";
    s.requireSignedVersion = requireSignedVersion;
    return Updater(s);
  }
  // The span only views s, so s must outlive it; at each call site the string lives until the end
  // of the full expression.
  static std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
  }

  static inline TempDir* dir_ = nullptr;
  static inline std::string installer_, goodSig_, otherKeySig_, oldVersionSig_, unboundSig_;
  static inline test::MinisignKeyPair release_, other_;
};

TEST_F(SignatureFixture, GoodSignatureOverTheExactBytesPasses) {
  EXPECT_NO_THROW(updater().verifyInstaller(bytes(installer_), goodSig_, "1.7.3"));
}

// Replaces the trusted comment of a signature file, keeping its global signature.
std::string withTrustedComment(const std::string& sigBase64, const std::string& comment) {
  const std::string file = test::unbase64(sigBase64);
  const std::string prefix = "\ntrusted comment: ";
  // start is the first character of the old comment text, just past the prefix.
  const auto start = file.find(prefix) + prefix.size();
  // Everything from the newline that ended the old comment is kept, so the global signature no
  // longer matches the new comment.
  return test::base64(file.substr(0, start) + comment + file.substr(file.find('\n', start)));
}

struct BadCase {
  const char* name;
  // std::function makes each case read the fixture strings when the test runs. The table is built
  // before SetUpTestSuite, when those strings are still empty.
  std::function<std::string()> installer;
  std::function<std::string()> signature;
  const char* messagePart;
};

class SignatureRejection : public SignatureFixture, public testing::WithParamInterface<BadCase> {};

TEST_P(SignatureRejection, StopsTheUpdate) {
  const auto& c = GetParam();
  try {
    updater().verifyInstaller(bytes(c.installer()), c.signature(), "1.7.3");
    FAIL() << "expected the signature to be refused";
  } catch (const UpdaterError& e) {
    EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SignatureRejection,
    testing::Values(
        BadCase{"OneByteChanged",
                [] {
                  std::string changed = SignatureFixture::installer_;
                  // XOR 0x01 flips the lowest bit of the middle byte; the length stays the same.
                  changed[changed.size() / 2] ^= 0x01;
                  return changed;
                },
                [] { return SignatureFixture::goodSig_; }, "does not match"},
        BadCase{"OneByteAppended", [] { return SignatureFixture::installer_ + "\n"; },
                [] { return SignatureFixture::goodSig_; }, "does not match"},
        BadCase{"AnotherKey", [] { return SignatureFixture::installer_; },
                [] { return SignatureFixture::otherKeySig_; }, "another key"},
        BadCase{"Truncated", [] { return SignatureFixture::installer_; },
                [] { return SignatureFixture::goodSig_.substr(0, SignatureFixture::goodSig_.size() / 2); },
                "could not be decoded"},
        BadCase{"NotBase64", [] { return SignatureFixture::installer_; }, [] { return std::string("%%not-base64%%"); },
                "could not be decoded"},
        BadCase{"NotASignatureFile", [] { return SignatureFixture::installer_; },
                [] { return test::base64("hello\nworld\n"); }, "could not be decoded"},
        BadCase{"TrustedCommentEdited", [] { return SignatureFixture::installer_; },
                [] { return withTrustedComment(SignatureFixture::oldVersionSig_, "timestamp:1765000000\tversion:1.7.3"); },
                "trusted comment"},
        BadCase{"SignedForAnotherVersion", [] { return SignatureFixture::installer_; },
                [] { return SignatureFixture::oldVersionSig_; }, "signed for version 1.7.1"},
        BadCase{"NoSignedVersion", [] { return SignatureFixture::installer_; },
                [] { return SignatureFixture::unboundSig_; }, "signed for version (none)"}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(SignatureFixture, VersionBindingCanBeSwitchedOff) {
  // With requireSignedVersion off, a signature with no version is accepted.
  EXPECT_NO_THROW(updater(false).verifyInstaller(bytes(installer_), unboundSig_, "1.7.3"));
}

TEST_F(SignatureFixture, KeyIdIsPrintedAsMinisignDoes) {
  const std::string fileText = test::readFile(release_.publicKeyFile);
  const auto key = parseMinisignPublicKey(fileText);
  // The hex id keyIdHex produces must appear in the text of minisign's own public key file.
  EXPECT_NE(fileText.find(keyIdHex(key.keyId)), std::string::npos) << fileText;
}

TEST(MinisignKeyId, PrintedWithoutLeadingZeros) {
  // Stored little-endian: the last byte is the most significant.
  EXPECT_EQ(keyIdHex({0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01}), "123456789ABCDEF");
  // The high byte 0xA0 prints first, and the inner zero bytes keep two digits each, giving 16
  // characters.
  EXPECT_EQ(keyIdHex({0x10, 0, 0, 0, 0, 0, 0, 0xA0}), "A000000000000010");
  EXPECT_EQ(keyIdHex({0, 0, 0, 0, 0, 0, 0, 0}), "0");
}

TEST(MinisignKeySetting, MissingOrBrokenKeyRefusesEveryInstaller) {
  // An empty setting, a Base64-looking string that is not a key file, and text that is not Base64.
  for (const char* key : {"", "bm90IGEga2V5", "%%%"}) {
    UpdaterSettings s;
    s.publicKey = key;
    Updater u(s);
    // Even with an empty installer and signature, the failure must be an UpdaterError.
    EXPECT_THROW(u.verifyInstaller({}, "", "1.7.3"), UpdaterError) << key;
  }
}

}  // namespace
}  // namespace vireo::updater
