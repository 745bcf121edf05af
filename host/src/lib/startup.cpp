/*
 * Wires the host together before the window opens. runHost registers the facilities with a router
 * and a resource table, builds the context on a joined thread with an 8 MiB stack, and hands both
 * to the shell. Each failure prints a message to err and returns kExitFatal.
 */
#include "startup.hpp"

#include <pthread.h>

#include <exception>
#include <optional>
#include <ostream>
#include <string>

#include "bridge/command_router.hpp"
#include "facilities/facilities.hpp"
#include "facilities/resources.hpp"
#include "facilities/updater.hpp"
#include "platform/platform.hpp"

namespace vireo {
namespace {

void* runWork(void* arg) {
  pthread_setname_np(pthread_self(), "vireo-context");
  (*static_cast<const std::function<void()>*>(arg))();
  return nullptr;
}

std::optional<AppContext> buildContext(std::span<const std::byte> storeBytes, std::string& error) {
  auto assets = store::AssetStore::open(storeBytes, &error);
  if (!assets) return std::nullopt;
  // A store that lacks /index.html is refused at start-up.
  if (!assets->find("/index.html")) {
    error = "the asset store has no /index.html";
    return std::nullopt;
  }
  return AppContext{appConfig(), std::move(*assets), mainWindowCapabilities()};
}

}  // namespace

void registerFacilities(bridge::CommandRouter& router, Platform& platform, facilities::ResourceTable& resources,
                        const AppConfig& config) {
  // Hooks run in the order they were registered, so on a page reset the updater's found map is
  // cleared before the app listeners and the resource table.
  facilities::registerProcess(router, platform);
  facilities::registerUpdater(router, platform, resources, config.updater);
  facilities::registerOpener(router, platform);
  facilities::registerAppListeners(router);
  facilities::registerResources(router, resources);
}

bool runOnContextThread(const std::function<void()>& work) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_t thread;
  // The stack size is set first, and pthread_create is skipped if that fails; the attributes are
  // destroyed on both paths.
  const bool created = pthread_attr_setstacksize(&attr, kContextThreadStack) == 0 &&
                       pthread_create(&thread, &attr, runWork, const_cast<std::function<void()>*>(&work)) == 0;
  pthread_attr_destroy(&attr);
  if (!created) return false;
  // Joining keeps work, and everything it captures by reference, alive for the whole run of the
  // thread.
  pthread_join(thread, nullptr);
  return true;
}

int runHost(std::span<const std::byte> storeBytes, Shell& shell, std::ostream& err) {
  const AppConfig config = appConfig();
  bridge::CommandRouter router(mainWindowCapabilities());
  facilities::ResourceTable resources;
  registerFacilities(router, shell, resources, config);

  std::optional<AppContext> context;
  std::string error;
  // Exceptions are caught on the context thread, so the failure reaches the caller through error
  // rather than leaving the thread's start routine.
  const bool ran = runOnContextThread([&] {
    try {
      context = buildContext(storeBytes, error);
    } catch (const std::exception& e) {
      error = e.what();
    }
  });
  if (!ran) {
    err << "fatal: unable to create thread with 8MiB stack\n";
    return kExitFatal;
  }
  if (!context) {
    err << "fatal: the application context failed during creation: " << error << '\n';
    return kExitFatal;
  }

  try {
    // The shell's exit status becomes the host's return value.
    return shell.run(*context, router);
  } catch (const std::exception& e) {
    err << "fatal: the application failed to run: " << e.what() << '\n';
    return kExitFatal;
  }
}

}  // namespace vireo
