/*
 * Fixes the application configuration and the main window's command grants at build time. The
 * build must define the version, the update endpoint and the public key, or compilation stops.
 */
#include "app_config.hpp"

#ifndef VIREO_VERSION
#error "VIREO_VERSION must be defined by the build"
#endif
#ifndef VIREO_UPDATE_ENDPOINT
#error "VIREO_UPDATE_ENDPOINT must be defined by the build"
#endif
#ifndef VIREO_UPDATE_PUBLIC_KEY
#error "VIREO_UPDATE_PUBLIC_KEY must be defined by the build"
#endif

namespace vireo {

AppConfig appConfig() {
  return AppConfig{
      .productName = "Vireo",
      .version = VIREO_VERSION,
      .identifier = "club.zephyrine.vireo",
      .windows = {WindowConfig{.label = "main",
                               .title = "Vireo",
                               .page = "index.html",
                               .width = 1900,
                               .height = 1400,
                               .resizable = true,
                               .decorations = true}},
      .updater = {.endpoint = VIREO_UPDATE_ENDPOINT, .publicKey = VIREO_UPDATE_PUBLIC_KEY, .currentVersion = VIREO_VERSION},
  };
}

bridge::CapabilitySet mainWindowCapabilities() {
  // download and install are granted even though their handlers only reject, so calling them
  // yields the updater's explanation rather than "not allowed".
  return bridge::CapabilitySet({
      {"core:default", {"plugin:app|register_listener", "plugin:app|remove_listener", "plugin:resources|close"}},
      {"opener:default", {"plugin:opener|open_url"}},
      {"updater:default",
       {"plugin:updater|check", "plugin:updater|download", "plugin:updater|install", "plugin:updater|download_and_install"}},
      {"process:default", {"plugin:process|exit", "plugin:process|restart"}},
  });
}

}  // namespace vireo
