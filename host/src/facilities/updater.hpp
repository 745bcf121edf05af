#pragma once

#include <string>

#include "bridge/command_router.hpp"
#include "platform/platform.hpp"
#include "resources.hpp"

namespace vireo::facilities {

// Where the updater looks for releases and the key their signatures must
// verify against (deployment settings, compiled in).
struct UpdaterSettings {
  std::string endpoint;
  std::string publicKey;  // Base64 of the minisign public-key file
  std::string currentVersion;
};

// Registers the updater commands (check, download, install,
// download_and_install). Network work runs on threads of its own and settles
// the calls on the default main loop's thread; a verified installer that has
// been started ends the host with status 0.
void registerUpdater(bridge::CommandRouter& router, Platform& platform, ResourceTable& resources,
                     const UpdaterSettings& settings);

}  // namespace vireo::facilities
