#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "bridge/command_router.hpp"

namespace vireo::facilities {

// Host-side objects the page refers to by number (an update the updater has
// found, for one). Numbers are never reused within a run.
class ResourceTable {
 public:
  std::uint64_t add(std::shared_ptr<void> resource);
  std::shared_ptr<void> get(std::uint64_t rid) const;
  bool close(std::uint64_t rid);
  void clear() { resources_.clear(); }

 private:
  std::uint64_t next_ = 1;
  std::map<std::uint64_t, std::shared_ptr<void>> resources_;
};

void registerResources(bridge::CommandRouter& router, ResourceTable& resources);

}  // namespace vireo::facilities
