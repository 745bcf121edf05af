/*
 * Keeps host objects that the page refers to by number and registers the command that closes them.
 * Ids come from a counter that starts at 1 and that clear does not reset, so a page reset empties
 * the table without reusing any id.
 */
#include "resources.hpp"

#include <string>

namespace vireo::facilities {

std::uint64_t ResourceTable::add(std::shared_ptr<void> resource) {
  const std::uint64_t rid = next_++;
  resources_.emplace(rid, std::move(resource));
  return rid;
}

std::shared_ptr<void> ResourceTable::get(std::uint64_t rid) const {
  const auto found = resources_.find(rid);
  return found == resources_.end() ? nullptr : found->second;
}

// True only when the id was open; closing the same id twice gives false the second time.
bool ResourceTable::close(std::uint64_t rid) { return resources_.erase(rid) == 1; }

void registerResources(bridge::CommandRouter& router, ResourceTable& resources) {
  router.onPageReset([&resources] { resources.clear(); });
  router.add("plugin:resources|close", [&resources](const bridge::Json& args, const bridge::Reply& reply) {
    const auto found = args.find("rid");
    const auto rid = found == args.end() ? std::nullopt : bridge::idOf(*found);
    if (!rid) throw bridge::ArgumentError("argument 'rid' must be a resource id");
    if (!resources.close(*rid)) {
      reply.reject("no open resource with id " + std::to_string(*rid));
      return;
    }
    reply.resolve(nullptr);
  });
}

}  // namespace vireo::facilities
