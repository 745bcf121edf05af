#pragma once

#include <string_view>

#include "bridge/command_router.hpp"
#include "platform/platform.hpp"

// The host facilities, each registering its commands with the router.
namespace vireo::facilities {

// Schemes the URL opener hands to the system.
bool isOpenableUrl(std::string_view url);

void registerProcess(bridge::CommandRouter& router, Platform& platform);
void registerOpener(bridge::CommandRouter& router, Platform& platform);
void registerAppListeners(bridge::CommandRouter& router);

}  // namespace vireo::facilities
