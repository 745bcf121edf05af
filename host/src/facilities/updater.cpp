#include "updater.hpp"

namespace vireo::facilities {

// Self-update is not part of this build yet: every updater command rejects, so
// the page's update check reports that it was skipped.
void registerUpdater(bridge::CommandRouter& router, Platform&, ResourceTable&, const UpdaterSettings&) {
  const auto unavailable = [](const bridge::Json&, const bridge::Reply& reply) {
    reply.reject("self-update is not available in this build of Vireo");
  };
  for (const char* command : {"plugin:updater|check", "plugin:updater|download", "plugin:updater|install",
                              "plugin:updater|download_and_install"})
    router.add(command, unavailable);
}

}  // namespace vireo::facilities
