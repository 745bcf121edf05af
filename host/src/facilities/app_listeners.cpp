#include <map>
#include <memory>
#include <set>

#include "facilities.hpp"

namespace vireo::facilities {

// Listeners the page registers for system events, by event name. The desktop
// raises none of them today (the back gesture exists on phones only); the
// registry keeps the contract so the page's calls succeed.
void registerAppListeners(bridge::CommandRouter& router) {
  auto listeners = std::make_shared<std::map<std::string, std::set<std::uint64_t>>>();
  router.onPageReset([listeners] { listeners->clear(); });

  router.add("plugin:app|register_listener", [listeners](const bridge::Json& args, const bridge::Reply& reply) {
    const std::string event = bridge::requireString(args, "event");
    const auto handler = args.find("handler");
    const auto channel = handler == args.end() ? std::nullopt : bridge::channelIdOf(*handler);
    if (!channel) throw bridge::ArgumentError("argument 'handler' must be a callback channel");
    (*listeners)[event].insert(*channel);
    reply.resolve(*channel);
  });

  router.add("plugin:app|remove_listener", [listeners](const bridge::Json& args, const bridge::Reply& reply) {
    const std::string event = bridge::requireString(args, "event");
    const auto id = args.find("channelId");
    const auto channel = id == args.end() ? std::nullopt : bridge::idOf(*id);
    if (!channel) throw bridge::ArgumentError("argument 'channelId' must be a channel id");
    if (auto found = listeners->find(event); found != listeners->end()) {
      found->second.erase(*channel);
      if (found->second.empty()) listeners->erase(found);
    }
    reply.resolve(nullptr);
  });
}

}  // namespace vireo::facilities
