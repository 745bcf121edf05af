#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store_format.hpp"

namespace vireo::store {

// One stored file: its key and its Brotli-compressed bytes.
struct StoredFile {
  std::string_view key;
  std::span<const std::byte> compressed;
  std::uint64_t size = 0;  // decompressed
};

// Read-only view over a packed asset store (see store_format.hpp). The bytes
// are not copied; the store must outlive the view.
class AssetStore {
 public:
  // Validates the layout; nullopt (with a reason in *error) when the bytes are
  // not a well-formed store.
  static std::optional<AssetStore> open(std::span<const std::byte> bytes, std::string* error = nullptr);

  std::size_t size() const { return entryCount_; }
  // Exact-key lookup through the perfect hash.
  std::optional<StoredFile> find(std::string_view key) const;
  // The file in a hash slot (0 <= slot < size()).
  StoredFile at(std::size_t slot) const;
  // The script hash list: "'sha256-<base64>'" per script, with its file's key.
  struct ScriptHashEntry {
    std::string_view key;
    std::string_view source;
  };
  std::vector<ScriptHashEntry> scriptHashes() const;
  std::size_t compressedBytes() const;
  std::uint64_t decompressedBytes() const;

 private:
  AssetStore() = default;
  Header header_{};
  const std::byte* base_ = nullptr;
  std::size_t entryCount_ = 0;
  std::vector<std::uint32_t> displacement_;
  std::vector<Entry> entries_;
  std::vector<ScriptHash> scriptHashes_;
  std::string_view strings_;
  std::span<const std::byte> data_;
};

// Decompresses a stored file; nullopt when its bytes are not valid Brotli of
// the recorded size.
std::optional<std::vector<std::byte>> decompress(const StoredFile& file);

}  // namespace vireo::store
