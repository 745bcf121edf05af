#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <span>

#include "app_config.hpp"
#include "bridge/capabilities.hpp"
#include "store/asset_store.hpp"

namespace vireo {

class Shell;
class Platform;
namespace bridge {
class CommandRouter;
}
namespace facilities {
class ResourceTable;
}

// Everything the application runs with, built once before the window opens.
struct AppContext {
  AppConfig config;
  store::AssetStore assets;
  bridge::CapabilitySet capabilities;
};

inline constexpr int kExitFatal = 101;
inline constexpr std::size_t kContextThreadStack = 8u * 1024u * 1024u;

// Registers the host facilities (process, updater, URL opener, app listeners,
// resources) with the router, in start-up order.
void registerFacilities(bridge::CommandRouter& router, Platform& platform, facilities::ResourceTable& resources,
                        const AppConfig& config);

// Runs work on a thread with an 8 MiB stack named "vireo-context" and waits
// for it. False when the thread cannot be created.
bool runOnContextThread(const std::function<void()>& work);

// The host's main routine: registers the facilities, builds the context from
// the packed asset store on the context thread, and runs the shell. Returns the
// process exit status; fatal messages go to err.
int runHost(std::span<const std::byte> storeBytes, Shell& shell, std::ostream& err);

}  // namespace vireo
