// `make release` output as the host reads it: the manifest names this
// build's target, the signature verifies against the key pair that signed
// it, and the installer installs for the current user.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "manifest.hpp"
#include "test_support.hpp"
#include "updater.hpp"

namespace vireo::updater {
namespace {

namespace fs = std::filesystem;

// Runs scripts/release.sh on a fake build folder, then reads its output through the host code.
// This covers manifest parsing, signature checking with the key the script left in keys, and
// installing into a temp home.
TEST(ReleaseStep, SignedInstallerAndManifestRoundTripThroughTheHost) {
  test::TempDir dir;
  const fs::path build = dir.path() / "build", out = dir.path() / "updates", keys = dir.path() / "keys";
  fs::create_directories(build / "host");
  const std::string program = "#!/bin/sh\necho 'the new program'\n";
  test::writeFile(build / "host" / "vireo", program);
  // Gives the owner read, write and execute on the fake program.
  fs::permissions(build / "host" / "vireo", fs::perms::owner_all);

  setenv("VIREO_UPDATE_KEY_DIR", keys.c_str(), 1);
  setenv("VIREO_RELEASE_BASE_URL", "https://updates.example.org/efb/vireo-update", 1);
  test::run({VIREO_SOURCE_DIR "/scripts/release.sh", build.string(), out.string()});
  // Both variables are removed right away, so later tests in this process do not inherit them.
  unsetenv("VIREO_RELEASE_BASE_URL");
  unsetenv("VIREO_UPDATE_KEY_DIR");

  const ReleaseManifest manifest = parseManifest(test::readFile(out / "latest.json"), defaultTargetKeys());
  const std::string name = "vireo-" + manifest.versionText + "-linux-x86_64.run";
  EXPECT_EQ(manifest.url, "https://updates.example.org/efb/vireo-update/" + name);
  ASSERT_TRUE(manifest.pubDate.has_value());

  UpdaterSettings settings;
  // The setting is the Base64 of the whole public key file, the same form publicKeySetting
  // produces.
  settings.publicKey = test::base64(test::readFile(keys / "update.pub"));
  Updater updater(settings);
  const std::string installer = test::readFile(out / name);
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(installer.data()), installer.size());
  EXPECT_NO_THROW(updater.verifyInstaller(bytes, manifest.signature, manifest.versionText));

  const fs::path prefix = dir.path() / "home" / "vireo", bin = dir.path() / "home" / "bin";
  // Points the desktop entry at the temp home; the last check looks for it there.
  setenv("XDG_DATA_HOME", (dir.path() / "home" / "data").c_str(), 1);
  // --prefix and --bin-dir keep the install inside the temp folder.
  test::run({"/bin/sh", (out / name).string(), "--update", "--prefix", prefix.string(), "--bin-dir", bin.string()});
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(test::readFile(prefix / "vireo"), program);
  EXPECT_EQ(test::readFile(prefix / "VERSION"), manifest.versionText + "\n");
  EXPECT_EQ(fs::read_symlink(bin / "vireo"), prefix / "vireo");
  EXPECT_NE(test::readFile(prefix / "update.log").find("updating to " + manifest.versionText), std::string::npos);
  EXPECT_TRUE(fs::exists(dir.path() / "home" / "data" / "applications" / "vireo.desktop"));
}

}  // namespace
}  // namespace vireo::updater
