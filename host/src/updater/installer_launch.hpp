#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vireo::updater {

// A file name safe to create: the last path segment of `url` (query and
// fragment dropped) with every character outside [A-Za-z0-9._-] replaced,
// or `fallback` when nothing usable remains.
std::string installerFileName(std::string_view url, std::string_view fallback);

// Writes `bytes` as an executable file `fileName` into a fresh private
// temporary folder and returns its path. Throws UpdaterError with the
// system's reason.
std::filesystem::path writeInstaller(std::span<const std::uint8_t> bytes, const std::string& fileName);

// Starts `program` with `args` in its own session, detached from this
// process, so that it outlives the host. Throws UpdaterError with the
// system's reason when it cannot be started.
void startDetached(const std::filesystem::path& program, const std::vector<std::string>& args);

}  // namespace vireo::updater
