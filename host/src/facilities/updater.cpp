/*
 * Offers the update check and the verified download-and-install to the page while keeping blocking
 * network work off the UI thread. check runs on a detached thread, then, on the main loop, records
 * a found release in both the resource table and a rid map and resolves with its description.
 * download_and_install requires the rid to be open and to map to that same object, permits one
 * install at a time through a shared flag, can stream progress to a channel, and exits the host
 * after install returns.
 */
#include "updater.hpp"

#include <glib.h>

#include <exception>
#include <map>
#include <memory>
#include <thread>
#include <utility>

#include "updater/updater.hpp"

namespace vireo::facilities {
namespace {

// Runs `work` on the thread of the default main loop (the UI thread).
void onMainThread(std::function<void()> work) {
  // The function is boxed on the heap because it must outlive this call; G_SOURCE_REMOVE makes it
  // run once, and the destroy notify then deletes it.
  auto* boxed = new std::function<void()>(std::move(work));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Runs blocking `work` on a thread of its own; a failure rejects `reply` on the UI thread.
void inBackground(const bridge::Reply& reply, std::function<void()> work) {
  // The worker holds its own copy of reply, whose state is shared, so the detached thread can
  // outlive the handler call; nothing joins it.
  std::thread([reply, work = std::move(work)] {
    try {
      work();
    } catch (const std::exception& e) {
      g_printerr("[updater] %s\n", e.what());
      // The rejection is posted to the main loop so that the reply's callbacks run on the UI
      // thread rather than on the worker.
      onMainThread([reply, message = std::string(e.what())] { reply.reject(message); });
    }
  }).detach();
}

updater::Headers headersOf(const bridge::Json& args) {
  updater::Headers headers;
  const auto found = args.find("headers");
  if (found == args.end() || found->is_null()) return headers;
  if (!found->is_object()) throw bridge::ArgumentError("argument 'headers' must be an object of texts");
  // Headers follow the iteration order of the JSON object, and a single value that is not text
  // refuses the whole argument.
  for (const auto& [name, value] : found->items()) {
    if (!value.is_string()) throw bridge::ArgumentError("argument 'headers' must be an object of texts");
    headers.emplace_back(name, value.get<std::string>());
  }
  return headers;
}

// A release found by `check`, held in the resource table under its rid.
struct FoundUpdate {
  updater::ReleaseManifest release;
};

struct UpdaterState {
  std::shared_ptr<const updater::Updater> updater;
  std::map<std::uint64_t, std::shared_ptr<FoundUpdate>> found;  // rid → update, UI thread only
  bool installing = false;
};

}  // namespace

void registerUpdater(bridge::CommandRouter& router, Platform& platform, ResourceTable& resources,
                     const UpdaterSettings& settings) {
  updater::UpdaterSettings updaterSettings;
  updaterSettings.endpoint = updater::resolveEndpoint(settings.endpoint);
  updaterSettings.publicKey = settings.publicKey;
  updaterSettings.currentVersion = settings.currentVersion;
  auto state = std::make_shared<UpdaterState>();
  state->updater = std::make_shared<const updater::Updater>(std::move(updaterSettings));
  // A page reset forgets found updates here, while the resource table is cleared by its own hook,
  // so rids from the old page are then refused.
  router.onPageReset([state] { state->found.clear(); });

  router.add("plugin:updater|check", [state, &resources](const bridge::Json& args, const bridge::Reply& reply) {
    auto headers = headersOf(args);
    auto updater = state->updater;
    inBackground(reply, [state, updater, &resources, reply, headers = std::move(headers)] {
      auto release = updater->check(headers);
      onMainThread([state, updater, &resources, reply, release = std::move(release)]() mutable {
        if (!release) {
          reply.resolve(nullptr);
          return;
        }
        auto update = std::make_shared<FoundUpdate>(FoundUpdate{std::move(*release)});
        const std::uint64_t rid = resources.add(update);
        // The update is stored in both places so that download_and_install can tell whether the
        // page has since closed the rid.
        state->found[rid] = update;
        reply.resolve(updater->describe(update->release, rid));
      });
    });
  });

  router.add("plugin:updater|download_and_install", [state, &platform, &resources](const bridge::Json& args,
                                                                                   const bridge::Reply& reply) {
    const auto ridArg = args.find("rid");
    const auto rid = ridArg == args.end() ? std::nullopt : bridge::idOf(*ridArg);
    if (!rid) throw bridge::ArgumentError("argument 'rid' must be a resource id");
    std::optional<std::uint64_t> channel;
    if (const auto onEvent = args.find("onEvent"); onEvent != args.end() && !onEvent->is_null()) {
      channel = bridge::channelIdOf(*onEvent);
      if (!channel) throw bridge::ArgumentError("argument 'onEvent' must be a callback channel");
    }
    auto headers = headersOf(args);
    const auto found = state->found.find(*rid);
    // The rid must still be open in the resource table and name an update.
    if (found == state->found.end() || resources.get(*rid) != found->second) {
      reply.reject("no update with resource id " + std::to_string(*rid));
      return;
    }
    if (state->installing) {
      reply.reject("an update is already being installed");
      return;
    }
    // The flag is set before the worker starts and cleared only when settle resolves or rejects. A
    // failed install therefore allows a new attempt, while a successful one ends the process.
    state->installing = true;
    auto update = found->second;
    auto updater = state->updater;
    // Wraps the page's reply so that the installing flag is cleared before the page's reply
    // settles, whichever way it settles.
    bridge::Reply settle(
        [reply, state](const bridge::Json& value) {
          state->installing = false;
          reply.resolve(value);
        },
        [reply, state](const std::string& message) {
          state->installing = false;
          reply.reject(message);
        });
    inBackground(settle, [updater, update, channel, &platform, headers = std::move(headers)] {
      updater::ProgressSink progress;
      if (channel)
        progress = [channel, &platform](const nlohmann::json& event) {
          onMainThread([channel, &platform, event] { platform.sendToChannel(*channel, event); });
        };
      // A failure in the download or the install throws; inBackground catches it and rejects
      // settle, so install runs only after a download that returned.
      const auto installer = updater->downloadVerified(update->release, progress, headers);
      updater->install(update->release, installer);
      // The installer replaces the program; this process ends so it can.
      onMainThread([&platform] { platform.exit(0); });
    });
  });

  // Downloading to the page and installing page-supplied bytes are not offered:
  // only download_and_install, which verifies and installs in one step.
  for (const char* command : {"plugin:updater|download", "plugin:updater|install"})
    router.add(command, [](const bridge::Json&, const bridge::Reply& reply) {
      // These capability-listed commands are registered so that a call gets this pointer to the
      // supported command rather than "not available".
      reply.reject("not supported by this host: use plugin:updater|download_and_install");
    });
}

}  // namespace vireo::facilities
