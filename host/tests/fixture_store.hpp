/*
 * Gives tests the packed fixture store that is embedded at build time, along with helpers to read
 * the same files from disk. This lets tests compare served bytes against the source files.
 */
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "store/asset_store.hpp"

// The fixture folder, packed by the real pack step and embedded in the tests.
extern "C" const unsigned char vireo_fixture_store_begin[];
extern "C" const unsigned char vireo_fixture_store_end[];

namespace vireo::testing {

// The span runs from the begin symbol to the end symbol, so its size is end minus begin.
inline std::span<const std::byte> fixtureStoreBytes() {
  return {reinterpret_cast<const std::byte*>(vireo_fixture_store_begin),
          static_cast<std::size_t>(vireo_fixture_store_end - vireo_fixture_store_begin)};
}

// The optional is dereferenced without a check, so tests using this rely on the embedded store
// opening.
inline store::AssetStore fixtureStore() { return *store::AssetStore::open(fixtureStoreBytes()); }

inline std::vector<std::byte> readFixture(const std::filesystem::path& path) {
  // A file that cannot be opened reads as empty, giving an empty vector rather than an error.
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto* p = reinterpret_cast<const std::byte*>(text.data());
  return {p, p + text.size()};
}

// Every fixture file, keyed "/relative/path".
inline std::vector<std::pair<std::string, std::vector<std::byte>>> fixtureFiles() {
  std::vector<std::pair<std::string, std::vector<std::byte>>> files;
  const std::filesystem::path root = VIREO_FIXTURE_DIR;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
    if (item.is_regular_file()) files.emplace_back("/" + item.path().lexically_relative(root).generic_string(), readFixture(item.path()));
  }
  return files;
}

// Copies the characters, so the result outlives the string_view.
inline std::vector<std::byte> bytesOf(std::string_view text) {
  const auto* p = reinterpret_cast<const std::byte*>(text.data());
  return {p, p + text.size()};
}

}  // namespace vireo::testing
