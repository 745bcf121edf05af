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
  std::string publicKey;
};

// Registers the updater commands (check, download, install,
// download_and_install).
void registerUpdater(bridge::CommandRouter& router, Platform& platform, ResourceTable& resources,
                     const UpdaterSettings& settings);

}  // namespace vireo::facilities
