/*
 * Checks the packed asset store: perfect-hash lookup of every fixture file, refusal of unknown
 * keys and malformed stores, script hashes for the security policy, and detection of corrupt
 * compressed data. Expected values are computed independently with OpenSSL or taken from the
 * fixture files on disk. Tests corrupt private copies of the embedded bytes, never the embedded
 * bytes themselves.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstring>
#include <functional>
#include <map>

#include "fixture_store.hpp"
#include "store_pack.hpp"

namespace vireo::store {
namespace {

using vireo::testing::bytesOf;
using vireo::testing::fixtureFiles;
using vireo::testing::fixtureStore;
using vireo::testing::fixtureStoreBytes;

// Builds the policy source form: a 32-byte SHA-256 digest becomes 44 Base64 characters, which fit
// in 64, wrapped as 'sha256-…' with quotes.
std::string expectedHashSource(const std::vector<std::byte>& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  unsigned char base64[64];
  const int length = EVP_EncodeBlock(base64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<const char*>(base64), static_cast<std::size_t>(length)) + "'";
}

TEST(AssetStore, PerfectHashFindsEveryFileWithItsBytes) {
  const AssetStore store = fixtureStore();
  const auto files = fixtureFiles();
  ASSERT_EQ(store.size(), files.size());
  for (const auto& [key, bytes] : files) {
    const auto found = store.find(key);
    ASSERT_TRUE(found) << key;
    EXPECT_EQ(found->key, key);
    EXPECT_EQ(decompress(*found), bytes) << key;
  }
}

// Lookup is exact: no folder defaults, no missing extensions, no case folding and no trailing
// slash.
TEST(AssetStore, RejectsKeysThatAreNotStored) {
  const AssetStore store = fixtureStore();
  for (std::string_view key : {"", "/", "index.html", "/index.htm", "/index.html/", "/INDEX.HTML", "/assets",
                               "/assets/app.js.map", "/docs/", "/developer"}) {
    EXPECT_FALSE(store.find(key)) << "'" << key << "'";
  }
  // The length 12 includes the embedded NUL, so a key that merely starts with a stored key is not
  // a match.
  EXPECT_FALSE(store.find(std::string_view("/index.html\0", 12)));
}

TEST(AssetStore, EveryScriptHasExactlyOneHashOfItsBytes) {
  const AssetStore store = fixtureStore();
  std::map<std::string, std::vector<std::string>> hashesByKey;
  for (const auto& entry : store.scriptHashes()) hashesByKey[std::string(entry.key)].emplace_back(entry.source);

  std::size_t scripts = 0;
  for (const auto& [key, bytes] : fixtureFiles()) {
    // Scripts are recognised by their .js or .mjs ending only.
    const bool script = key.ends_with(".js") || key.ends_with(".mjs");
    const auto hashes = hashesByKey.find(key);
    if (!script) {
      EXPECT_EQ(hashes, hashesByKey.end()) << key << " is not a script";
      continue;
    }
    ++scripts;
    ASSERT_NE(hashes, hashesByKey.end()) << key;
    ASSERT_EQ(hashes->second.size(), 1u) << key;
    EXPECT_EQ(hashes->second.front(), expectedHashSource(bytes)) << key;
  }
  // The map's size equals the number of scripts, so no hash belongs to a non-script or to a key
  // outside the fixture.
  EXPECT_EQ(hashesByKey.size(), scripts);
  EXPECT_GE(scripts, 2u);
}

TEST(AssetStore, PerfectHashScalesToAFullInterface) {
  std::vector<PackInput> files;
  for (int i = 0; i < 690; ++i) files.push_back({"/assets/chunk-" + std::to_string(i) + ".js", bytesOf(std::to_string(i))});
  const auto packed = packStore(files, 0);
  const auto store = AssetStore::open(packed);
  ASSERT_TRUE(store);
  Header header;
  std::memcpy(&header, packed.data(), sizeof header);
  // Pins the packer's choice of 138 buckets for 690 keys, so a change in bucket sizing shows up
  // here.
  EXPECT_EQ(header.bucketCount, 138u);
  for (const PackInput& f : files) {
    const auto found = store->find(f.key);
    ASSERT_TRUE(found) << f.key;
    EXPECT_EQ(decompress(*found), f.bytes);
  }
  // The next name past the packed range must miss, even though it hashes into the same table.
  EXPECT_FALSE(store->find("/assets/chunk-690.js"));
  EXPECT_EQ(store->scriptHashes().size(), 690u);
}

TEST(AssetStore, EmptyStoreFindsNothing) {
  const auto packed = packStore({}, 0);
  const auto store = AssetStore::open(packed);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->size(), 0u);
  EXPECT_FALSE(store->find("/index.html"));
}

TEST(AssetStore, PackRefusesBadKeys) {
  const std::vector<std::vector<PackInput>> cases = {
      {{"index.html", bytesOf("x")}},
      {{"", bytesOf("x")}},
      {{"/a.js", bytesOf("1")}, {"/a.js", bytesOf("2")}},
  };
  // Keys must start with "/" and be unique; the packer throws rather than keep one of two
  // duplicates.
  for (const auto& files : cases) EXPECT_THROW(packStore(files, 0), std::runtime_error);
}

TEST(AssetStore, MalformedStoresAreRefused) {
  const auto original = fixtureStoreBytes();
  Header header;
  std::memcpy(&header, original.data(), sizeof header);
  struct Case {
    const char* name;
    std::function<void(std::vector<std::byte>&)> corrupt;
  };
  // Copies the header out, edits it and copies it back, so the byte buffer is never read through a
  // misaligned Header pointer.
  const auto setHeader = [](std::vector<std::byte>& bytes, auto change) {
    Header h;
    std::memcpy(&h, bytes.data(), sizeof h);
    change(h);
    std::memcpy(bytes.data(), &h, sizeof h);
  };
  const Case cases[] = {
      {"truncated header", [](auto& b) { b.resize(20); }},
      {"truncated data", [](auto& b) { b.resize(b.size() - 8); }},
      {"wrong signature", [](auto& b) { b[0] = std::byte{'X'}; }},
      {"entry count beyond the tables", [&](auto& b) { setHeader(b, [](Header& h) { h.entryCount = 1u << 30; }); }},
      {"no buckets", [&](auto& b) { setHeader(b, [](Header& h) { h.bucketCount = 0; }); }},
      {"strings beyond the end", [&](auto& b) { setHeader(b, [](Header& h) { h.stringsOffset = ~0ULL - 4; }); }},
      {"data overlapping the tables", [&](auto& b) { setHeader(b, [](Header& h) { h.dataOffset = 8; }); }},
      {"entry data beyond the data section", [&](auto& b) {
         Entry e;
         // The first entry sits right after the header and the bucketCount 32-bit bucket slots.
         const std::size_t at = sizeof(Header) + header.bucketCount * sizeof(std::uint32_t);
         std::memcpy(&e, b.data() + at, sizeof e);
         // An offset equal to the data size points at the very end, so any non-empty entry would
         // read past the data section.
         e.dataOffset = header.dataSize;
         std::memcpy(b.data() + at, &e, sizeof e);
       }},
  };
  for (const Case& c : cases) {
    // Each case corrupts its own fresh copy, so the cases cannot affect one another.
    std::vector<std::byte> bytes(original.begin(), original.end());
    c.corrupt(bytes);
    std::string error;
    EXPECT_FALSE(AssetStore::open(bytes, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(AssetStore, CorruptCompressedBytesAreReportedNotServed) {
  const auto original = fixtureStoreBytes();
  std::vector<std::byte> bytes(original.begin(), original.end());
  const auto store = AssetStore::open(bytes);
  const auto file = store->find("/assets/app.js");
  ASSERT_TRUE(file);
  // Flip every byte of the compressed stream in place.
  const auto offset = static_cast<std::size_t>(file->compressed.data() - bytes.data());
  for (std::size_t i = 0; i < file->compressed.size(); ++i) bytes[offset + i] = ~bytes[offset + i];
  // A fresh lookup still succeeds on the untouched index, and only decompression reports the
  // damage.
  EXPECT_FALSE(decompress(*store->find("/assets/app.js")));
}

}  // namespace
}  // namespace vireo::store
