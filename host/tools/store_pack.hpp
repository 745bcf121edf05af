#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace vireo::store {

struct PackInput {
  std::string key;  // URL path, beginning with "/"
  std::vector<std::byte> bytes;
};

// Every regular file below root, keyed by its path relative to root.
std::vector<PackInput> collectDirectory(const std::filesystem::path& root);

// Compresses the files, builds the perfect hash and the script hash list, and
// returns the packed store. Throws std::runtime_error on bad input (duplicate
// or malformed keys, compression failure).
std::vector<std::byte> packStore(const std::vector<PackInput>& files, int brotliQuality = 11);

// "'sha256-" + standard Base64 of the SHA-256 digest + "'".
std::string scriptHashSource(const std::vector<std::byte>& bytes);

}  // namespace vireo::store
