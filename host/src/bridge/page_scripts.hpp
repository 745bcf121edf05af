#pragma once

#include <string>
#include <string_view>

namespace vireo::bridge {

// The bridge script for one run of the host, carrying its page token.
std::string bridgeScript(std::string_view token);
// The link-interception script.
std::string_view linkInterceptionScript();

}  // namespace vireo::bridge
