#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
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

// The updater facility behind the two host commands. check() and
// downloadAndInstall() block on the network; call them off the UI thread.
// Safe to use from several threads.
class Updater {
 public:
  // `onInstallerStarted` ends the host (status 0) once the installer runs.
  Updater(UpdaterSettings settings, std::function<void()> onInstallerStarted);

  // null when no newer release is published, else the update description
  // {rid, currentVersion, version, date, body, rawJson}. Throws UpdaterError.
  nlohmann::json check(const std::vector<std::pair<std::string, std::string>>& headers = {});

  // Downloads the installer of update `rid` and verifies its signature;
  // returns the verified bytes. Throws UpdaterError.
  std::vector<std::uint8_t> downloadVerified(std::int64_t rid, const ProgressSink& onEvent,
                                             const std::vector<std::pair<std::string, std::string>>& headers = {});

  // Writes verified installer bytes of update `rid` to a fresh temporary
  // folder, starts the installer and calls onInstallerStarted.
  void install(std::int64_t rid, std::span<const std::uint8_t> verifiedInstaller);

  // downloadVerified, then install. Throws UpdaterError; nothing is written
  // or started on failure.
  void downloadAndInstall(std::int64_t rid, const ProgressSink& onEvent,
                          const std::vector<std::pair<std::string, std::string>>& headers = {});

  // The verification step alone: throws unless `signatureBase64` is a valid
  // signature of `installer` for `version` by the configured key.
  void verifyInstaller(std::span<const std::uint8_t> installer, const std::string& signatureBase64,
                       const std::string& version) const;

 private:
  ReleaseManifest pending(std::int64_t rid);

  UpdaterSettings settings_;
  std::function<void()> onInstallerStarted_;
  std::optional<MinisignPublicKey> key_;
  std::string keyError_;
  std::mutex mutex_;
  std::int64_t nextRid_ = 1;
  std::map<std::int64_t, ReleaseManifest> pending_;
};

// The manifest address to use: the environment variable VIREO_UPDATE_ENDPOINT
// when set (a local update server for tests and staging), else `configured`.
// Only the address can be replaced at run time, never the key.
std::string resolveEndpoint(const std::string& configured);

// The value of the "version:" field of a trusted comment (fields separated
// by tabs or spaces), if any.
std::optional<std::string> signedVersion(std::string_view trustedComment);

}  // namespace vireo::updater
