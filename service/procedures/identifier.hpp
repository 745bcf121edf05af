// Identifiers of procedures, transitions, fixes and runways are compared trimmed and in upper case.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace vireo::service {

inline std::string normalizedIdentifier(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace vireo::service
