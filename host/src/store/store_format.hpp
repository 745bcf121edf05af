#pragma once

// Binary layout of the asset store, shared by the pack tool that writes it
// and the host that reads it. All integers are little-endian.
//
//   Header
//   uint32 displacement[bucket_count]      perfect-hash displacements
//   Entry  entries[entry_count]             in hash-slot order
//   ScriptHash script_hashes[script_hash_count]
//   strings (keys and hash texts), then the Brotli data
//
// Lookup of key k: bucket = storeHash(0, k) % bucket_count,
// slot = storeHash(displacement[bucket], k) % entry_count, then compare keys.

#include <cstdint>
#include <string_view>

namespace vireo::store {

inline constexpr char kMagic[8] = {'V', 'I', 'R', 'E', 'O', 'A', 'S', '1'};
// Average keys per bucket when the pack step builds the perfect hash.
inline constexpr std::uint32_t kKeysPerBucket = 5;

struct Header {
  char magic[8];
  std::uint32_t entryCount;
  std::uint32_t bucketCount;
  std::uint32_t scriptHashCount;
  std::uint32_t reserved;
  std::uint64_t stringsOffset;
  std::uint64_t stringsSize;
  std::uint64_t dataOffset;
  std::uint64_t dataSize;
};

struct Entry {
  std::uint64_t dataOffset;      // relative to Header::dataOffset
  std::uint64_t compressedSize;
  std::uint64_t size;            // decompressed
  std::uint32_t keyOffset;       // relative to Header::stringsOffset
  std::uint32_t keySize;
};

struct ScriptHash {
  std::uint32_t entrySlot;
  std::uint32_t textOffset;      // relative to Header::stringsOffset
  std::uint32_t textSize;
  std::uint32_t reserved;
};

static_assert(sizeof(Header) == 56);
static_assert(sizeof(Entry) == 32);
static_assert(sizeof(ScriptHash) == 16);

// Seeded 64-bit hash of a key (FNV-1a folded through a splitmix64 finaliser).
constexpr std::uint64_t storeHash(std::uint32_t seed, std::string_view key) {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ (std::uint64_t{seed} * 0x9e3779b97f4a7c15ULL);
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ULL;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebULL;
  h ^= h >> 31;
  return h;
}

// Whether a stored file is a script (and so gets an entry in the hash list).
constexpr bool isScriptKey(std::string_view key) {
  return key.ends_with(".js") || key.ends_with(".mjs") || key.ends_with(".cjs");
}

}  // namespace vireo::store
