/*
 * Checks a remote release manifest against the running version, downloads the newer installer,
 * verifies its minisign signature and launches it. Updater reads its settings and its public key
 * once, in the constructor. The expected order is check() to get a newer manifest, describe() to
 * present it, downloadVerified() to fetch and verify the bytes, then install() with those bytes. A
 * missing or unreadable key does not stop construction. Instead it makes every verifying call
 * throw the stored reason.
 */
#include "updater.hpp"

#include <cstdlib>

#include "error.hpp"
#include "http_fetch.hpp"
#include "installer_launch.hpp"

namespace vireo::updater {

// Scans the comment field by field and returns the text after the first field that starts with
// "version:". For example, "timestamp:17\tversion:2.1.0 file:x" gives "2.1.0", and a bare
// "version:" gives an empty string.
std::optional<std::string> signedVersion(std::string_view comment) {
  constexpr std::string_view kField = "version:";
  std::size_t pos = 0;
  while (pos < comment.size()) {
    // find_first_of returns npos when no separator is left, so min clamps the last field to the
    // end of the comment.
    const std::size_t end = std::min(comment.find_first_of(" \t", pos), comment.size());
    std::string_view field = comment.substr(pos, end - pos);
    if (field.substr(0, kField.size()) == kField) return std::string(field.substr(kField.size()));
    // Steps over the one separator. Two separators in a row give an empty field, which never
    // matches, so the loop simply moves on.
    pos = end + 1;
  }
  return std::nullopt;
}

std::string resolveEndpoint(const std::string& configured) {
  const char* override = std::getenv("VIREO_UPDATE_ENDPOINT");
  // An environment variable that is set but empty counts as unset.
  return override && *override ? std::string(override) : configured;
}

// Key problems are recorded rather than thrown, so check() and describe() still work without a
// key. Only the verifying calls report keyError_.
Updater::Updater(UpdaterSettings settings) : settings_(std::move(settings)) {
  if (settings_.publicKey.empty()) {
    keyError_ = "no update public key is configured";
    return;
  }
  try {
    key_ = parseMinisignPublicKeySetting(settings_.publicKey);
  } catch (const UpdaterError& e) {
    keyError_ = e.what();
  }
}

std::optional<ReleaseManifest> Updater::check(const Headers& headers) const {
  auto current = SemVer::parse(settings_.currentVersion);
  // The running version is validated before any network request, so a bad setting fails without
  // contacting the endpoint.
  if (!current) throw UpdaterError("the running version is not a semantic version: " + settings_.currentVersion);
  if (settings_.endpoint.empty()) throw UpdaterError("no update endpoint is configured");

  FetchOptions options;
  // The caller's headers are copied and Accept is appended; the caller's list is left unchanged.
  options.headers = headers;
  options.headers.emplace_back("Accept", "application/json");
  options.maxBytes = settings_.maxManifestBytes;
  FetchResult response = httpGet(settings_.endpoint, options);
  if (response.status < 200 || response.status >= 300)
    throw UpdaterError("Could not fetch a valid release JSON from the remote (status: " +
                       std::to_string(response.status) + ")");

  ReleaseManifest manifest = parseManifest(
      std::string_view(reinterpret_cast<const char*>(response.body.data()), response.body.size()),
      settings_.targetKeys);
  // Only a strictly newer release is returned. An equal or older one gives nullopt, and so does
  // one differing only in build metadata. Running 2.0.0-rc.1 does see 2.0.0 as newer.
  if (!(manifest.version > *current)) return std::nullopt;
  return manifest;
}

nlohmann::json Updater::describe(const ReleaseManifest& release, std::uint64_t rid) const {
  return {
      {"rid", rid},
      {"currentVersion", settings_.currentVersion},
      {"version", release.versionText},
      {"date", release.pubDate ? nlohmann::json(*release.pubDate) : nlohmann::json(nullptr)},
      {"body", release.notes ? nlohmann::json(*release.notes) : nlohmann::json(nullptr)},
      {"rawJson", release.raw},
  };
}

void Updater::verifyInstaller(std::span<const std::uint8_t> installer, const std::string& signatureBase64,
                              const std::string& version) const {
  if (!key_) throw UpdaterError(keyError_);
  MinisignSignature signature = parseMinisignSignatureSetting(signatureBase64);
  verifyMinisign(*key_, signature, installer);
  if (settings_.requireSignedVersion) {
    // Checked after the signature, so the trusted comment is authentic here.
    auto signedAs = signedVersion(signature.trustedComment);
    // The versions are compared as exact strings, so "v1.2.0" signed for an offered "1.2.0" is
    // refused.
    if (!signedAs || *signedAs != version)
      throw UpdaterError("the installer was signed for version " + signedAs.value_or("(none)") + ", not " + version);
  }
}

std::vector<std::uint8_t> Updater::downloadVerified(const ReleaseManifest& release, const ProgressSink& onEvent,
                                                    const Headers& headers) const {
  // Refuse before downloading when no key can verify the result.
  if (!key_) throw UpdaterError(keyError_);

  FetchOptions options;
  options.headers = headers;
  options.headers.emplace_back("Accept", "application/octet-stream");
  options.maxBytes = settings_.maxInstallerBytes;
  // Set by onStart so a Started event can still be sent when the fetch never reports a start. Both
  // lambdas capture by reference, which holds because httpGet completes before this frame returns.
  bool started = false;
  options.onStart = [&](std::optional<std::uint64_t> length) {
    started = true;
    if (onEvent)
      onEvent({{"event", "Started"},
               {"data", {{"contentLength", length ? nlohmann::json(*length) : nlohmann::json(nullptr)}}}});
  };
  if (onEvent) options.onChunk = [&](std::size_t n) { onEvent({{"event", "Progress"}, {"data", {{"chunkLength", n}}}}); };

  FetchResult response = httpGet(release.url, options);
  if (response.status < 200 || response.status >= 300)
    throw UpdaterError("Download request failed with status: " + std::to_string(response.status));
  if (onEvent) {
    // Makes the sink see Started before Finished on every successful download, with length 0 when
    // none was reported.
    if (!started) onEvent({{"event", "Started"}, {"data", {{"contentLength", 0}}}});
    // Finished is sent before verification, so it means the bytes arrived, not that they are
    // trusted.
    onEvent({{"event", "Finished"}});
  }
  verifyInstaller(response.body, release.signature, release.versionText);
  return std::move(response.body);
}

void Updater::install(const ReleaseManifest& release, std::span<const std::uint8_t> verifiedInstaller) const {
  const std::filesystem::path path =
      writeInstaller(verifiedInstaller, installerFileName(release.url, "vireo-installer"));
  // The installer path always follows the launcher. With launcher {"/bin/sh"} and args
  // {"--update"}, this runs /bin/sh with <path> --update. With an empty launcher, the path itself
  // becomes the program.
  std::vector<std::string> command = settings_.launcher;
  command.push_back(path.string());
  command.insert(command.end(), settings_.installerArgs.begin(), settings_.installerArgs.end());
  startDetached(command.front(), std::vector<std::string>(command.begin() + 1, command.end()));
}

}  // namespace vireo::updater
