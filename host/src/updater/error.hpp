#pragma once

#include <stdexcept>
#include <string>

namespace vireo::updater {

// Every failure of the update facility; the message is what the page logs.
class UpdaterError : public std::runtime_error {
 public:
  explicit UpdaterError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vireo::updater
