#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "manifest.hpp"
#include "minisign.hpp"

namespace vireo::updater {

struct UpdaterSettings {
  std::string endpoint;         // release manifest address
  std::string publicKey;        // Base64 of the minisign public-key file
  std::string currentVersion;   // the running program's version
  std::vector<std::string> targetKeys = defaultTargetKeys();
  // Refuse a signature whose trusted comment does not name the offered
  // version ("version:X"), so an older signed installer cannot be replayed
  // under a newer version number.
  bool requireSignedVersion = true;
  // Command line that starts the installer: `launcher`, the installer's
  // path, then `installerArgs`.
  std::vector<std::string> launcher = {"/bin/sh"};
  std::vector<std::string> installerArgs = {"--update"};
  std::size_t maxManifestBytes = 1u << 20;
  std::size_t maxInstallerBytes = 512u << 20;
};

// One progress event of a download: {"event":"Started","data":{"contentLength":n|null}},
// {"event":"Progress","data":{"chunkLength":n}} or {"event":"Finished"}.
using ProgressSink = std::function<void(const nlohmann::json& event)>;

using Headers = std::vector<std::pair<std::string, std::string>>;

// The updater facility behind the host's update commands. check() and
// downloadVerified() block on the network: call them off the UI thread.
// The object is immutable after construction and safe to share.
class Updater {
 public:
  explicit Updater(UpdaterSettings settings);

  // The published release when it is newer than the running version, else
  // nullopt. Throws UpdaterError.
  std::optional<ReleaseManifest> check(const Headers& headers = {}) const;

  // The update description the page receives: {rid, currentVersion, version,
  // date, body, rawJson}.
  nlohmann::json describe(const ReleaseManifest& release, std::uint64_t rid) const;

  // Downloads the release's installer and verifies its signature; returns
  // the verified bytes. Throws UpdaterError.
  std::vector<std::uint8_t> downloadVerified(const ReleaseManifest& release, const ProgressSink& onEvent,
                                             const Headers& headers = {}) const;

  // Writes verified installer bytes to a fresh temporary folder and starts
  // the installer with the update arguments; the caller then ends the host.
  // Throws UpdaterError with the system's reason.
  void install(const ReleaseManifest& release, std::span<const std::uint8_t> verifiedInstaller) const;

  // The verification step alone: throws unless `signatureBase64` is a valid
  // signature of `installer` for `version` by the configured key.
  void verifyInstaller(std::span<const std::uint8_t> installer, const std::string& signatureBase64,
                       const std::string& version) const;

  const UpdaterSettings& settings() const { return settings_; }

 private:
  UpdaterSettings settings_;
  std::optional<MinisignPublicKey> key_;
  std::string keyError_;
};

// The manifest address to use: the environment variable VIREO_UPDATE_ENDPOINT
// when set (a local update server for tests and staging), else `configured`.
// Only the address can be replaced at run time, never the key.
std::string resolveEndpoint(const std::string& configured);

// The value of the "version:" field of a trusted comment (fields separated
// by tabs or spaces), if any.
std::optional<std::string> signedVersion(std::string_view trustedComment);

}  // namespace vireo::updater
