#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vireo::bridge {

// A named group of commands granted together.
struct PermissionSet {
  std::string name;
  std::vector<std::string> commands;
};

// The commands a page may call: the union of its permission sets.
class CapabilitySet {
 public:
  explicit CapabilitySet(std::vector<PermissionSet> sets) : sets_(std::move(sets)) {}
  bool allows(std::string_view command) const;
  const std::vector<PermissionSet>& sets() const { return sets_; }

 private:
  std::vector<PermissionSet> sets_;
};

}  // namespace vireo::bridge
