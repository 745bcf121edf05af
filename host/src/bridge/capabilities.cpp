/*
 * Grants a command when any permission set lists it exactly; with no sets, nothing is granted.
 */
#include "capabilities.hpp"

#include <algorithm>

namespace vireo::bridge {

bool CapabilitySet::allows(std::string_view command) const {
  return std::any_of(sets_.begin(), sets_.end(), [&](const PermissionSet& set) {
    return std::find(set.commands.begin(), set.commands.end(), command) != set.commands.end();
  });
}

}  // namespace vireo::bridge
