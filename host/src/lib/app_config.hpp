#pragma once

#include <string>
#include <vector>

#include "bridge/capabilities.hpp"
#include "facilities/updater.hpp"

namespace vireo {

struct WindowConfig {
  std::string label;
  std::string title;
  std::string page;  // path in the asset store
  int width;         // initial inner size, logical pixels
  int height;
  bool resizable;
  bool decorations;
};

// The application configuration, fixed at build time.
struct AppConfig {
  std::string productName;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  facilities::UpdaterSettings updater;
};

AppConfig appConfig();

// The commands the main window's pages may call.
bridge::CapabilitySet mainWindowCapabilities();

}  // namespace vireo
