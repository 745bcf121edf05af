/*
 * Turns a list of keyed files into one binary asset store. packStore checks the keys,
 * Brotli-compresses each file, and places the keys with a minimal perfect hash (hash-and-displace)
 * so that each key owns exactly one of n entry slots. For every script key it also stores a
 * "'sha256-…'" source string. The output is laid out back to back: header, one displacement word
 * per bucket, the entries in slot order, the script hashes, the string section (keys and hash
 * sources), then the compressed data. collectDirectory supplies the input as key-sorted files read
 * from a directory tree.
 */
#include "store_pack.hpp"

#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>
#include <stdexcept>
#include <string_view>

#include "store/store_format.hpp"

namespace vireo::store {
namespace {

// Reads the whole file as raw bytes; the memcpy is skipped for an empty file because data() of an
// empty vector need not be usable.
std::vector<std::byte> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  if (!chars.empty()) std::memcpy(bytes.data(), chars.data(), chars.size());
  return bytes;
}

// BrotliEncoderMaxCompressedSize returns 0 when the input is too large to bound, hence the
// fallback size. BrotliEncoderCompress treats size as in/out: on success it holds the real
// compressed length, which the resize keeps.
std::vector<std::byte> compress(const std::vector<std::byte>& input, int quality) {
  std::size_t size = BrotliEncoderMaxCompressedSize(input.size());
  if (size == 0) size = input.size() + 1024;
  std::vector<std::byte> out(size);
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, input.size(),
                             reinterpret_cast<const std::uint8_t*>(input.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    throw std::runtime_error("Brotli compression failed");
  out.resize(size);
  return out;
}

// Hash-and-displace: buckets, largest first, each get the first seed that
// sends all of their keys to free slots.
std::vector<std::uint32_t> buildPerfectHash(const std::vector<std::string_view>& keys, std::uint32_t bucketCount,
                                            std::vector<std::size_t>& slotOfKey) {
  // Seed 0 picks each key's bucket and the displacement seed picks its final slot modulo n, so n
  // keys fill exactly n slots. For example, a bucket {a, b} whose seed 1 sends both keys to slot 2
  // fails, and seed 2 is tried next.
  const std::size_t n = keys.size();
  std::vector<std::vector<std::size_t>> buckets(bucketCount);
  for (std::size_t i = 0; i < n; ++i) buckets[storeHash(0, keys[i]) % bucketCount].push_back(i);
  std::vector<std::uint32_t> order(bucketCount);
  std::iota(order.begin(), order.end(), 0U);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return buckets[a].size() > buckets[b].size(); });

  std::vector<std::uint32_t> displacement(bucketCount, 0);
  std::vector<bool> taken(n, false);
  slotOfKey.assign(n, 0);
  std::vector<std::size_t> slots;
  for (std::uint32_t b : order) {
    // Buckets are sorted by size, largest first, so the first empty one means every later one is
    // empty too; their displacement stays 0.
    if (buckets[b].empty()) break;
    bool placed = false;
    // Seed 0 is already used for the bucket hash, so the search starts at 1 and gives up after 50
    // million seeds by throwing.
    for (std::uint32_t seed = 1; seed < 50'000'000U && !placed; ++seed) {
      slots.clear();
      for (std::size_t key : buckets[b]) {
        const std::size_t slot = storeHash(seed, keys[key]) % n;
        // A slot is refused if an earlier bucket holds it or another key of this same bucket has
        // just claimed it.
        if (taken[slot] || std::find(slots.begin(), slots.end(), slot) != slots.end()) break;
        slots.push_back(slot);
      }
      if (slots.size() != buckets[b].size()) continue;
      // Slots are claimed only once every key in the bucket fits, so a failed seed leaves taken
      // untouched.
      for (std::size_t k = 0; k < slots.size(); ++k) {
        taken[slots[k]] = true;
        slotOfKey[buckets[b][k]] = slots[k];
      }
      displacement[b] = seed;
      placed = true;
    }
    if (!placed) throw std::runtime_error("no perfect hash found for the asset keys");
  }
  return displacement;
}

// Copies the value's raw object bytes, padding included, in host byte order, so the store matches
// the layout of the struct on the packing machine.
template <typename T>
void append(std::vector<std::byte>& out, const T& value) {
  const std::size_t at = out.size();
  out.resize(at + sizeof(T));
  std::memcpy(out.data() + at, &value, sizeof(T));
}

// Guards every 32-bit field written from a size_t; reaching 4 GiB throws rather than truncating.
std::uint32_t narrow32(std::size_t value) {
  if (value > UINT32_MAX) throw std::runtime_error("asset store string section exceeds 4 GiB");
  return static_cast<std::uint32_t>(value);
}

}  // namespace

// A file at root/js/app.js gets the key "/js/app.js". Sorting makes the result independent of the
// directory iteration order.
std::vector<PackInput> collectDirectory(const std::filesystem::path& root) {
  if (!std::filesystem::is_directory(root)) throw std::runtime_error(root.string() + " is not a directory");
  std::vector<PackInput> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) continue;
    std::string key = "/";
    key += item.path().lexically_relative(root).generic_string();
    files.push_back({std::move(key), readFile(item.path())});
  }
  std::sort(files.begin(), files.end(), [](const PackInput& a, const PackInput& b) { return a.key < b.key; });
  return files;
}

// Hashes the uncompressed bytes; the result is already quoted, ready to be used as one source
// token.
std::string scriptHashSource(const std::vector<std::byte>& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(base64) + "'";
}

std::vector<std::byte> packStore(const std::vector<PackInput>& files, int brotliQuality) {
  // libsodium has to be initialised before the SHA-256 calls in scriptHashSource.
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
  std::vector<std::string_view> keys;
  for (const PackInput& f : files) {
    if (f.key.empty() || f.key.front() != '/') throw std::runtime_error("asset key must begin with '/': " + f.key);
    keys.push_back(f.key);
  }
  {
    // Duplicates are looked for in a sorted copy, so the hash order of keys is left unchanged;
    // keys stays a view into files, which must outlive it.
    std::vector<std::string_view> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    if (auto dup = std::adjacent_find(sorted.begin(), sorted.end()); dup != sorted.end())
      throw std::runtime_error("duplicate asset key: " + std::string(*dup));
  }

  const std::size_t n = files.size();
  // One bucket per kKeysPerBucket keys, rounded up. An empty store gets no buckets and skips the
  // hash search, which would otherwise take a modulo by zero.
  const std::uint32_t bucketCount = n == 0 ? 0 : narrow32((n + kKeysPerBucket - 1) / kKeysPerBucket);
  std::vector<std::size_t> slotOfKey;
  const std::vector<std::uint32_t> displacement = n == 0 ? std::vector<std::uint32_t>{} : buildPerfectHash(keys, bucketCount, slotOfKey);

  std::vector<std::size_t> fileInSlot(n);
  // Inverts slotOfKey so that the loop below can walk the slots in order and find the file for
  // each one.
  for (std::size_t i = 0; i < n; ++i) fileInSlot[slotOfKey[i]] = i;

  std::string strings;
  std::vector<std::byte> data;
  std::vector<Entry> entries(n);
  std::vector<ScriptHash> scriptHashes;
  // Walking by slot keeps entries[slot] aligned with the hash slot and writes the data section in
  // slot order.
  for (std::size_t slot = 0; slot < n; ++slot) {
    const PackInput& f = files[fileInSlot[slot]];
    const std::vector<std::byte> packed = compress(f.bytes, brotliQuality);
    // Offsets are relative to the start of the data and string sections, not to the file. The key
    // is appended to strings right after its offset is taken.
    entries[slot] = Entry{data.size(), packed.size(), f.bytes.size(), narrow32(strings.size()), narrow32(f.key.size())};
    strings += f.key;
    data.insert(data.end(), packed.begin(), packed.end());
    if (isScriptKey(f.key)) {
      const std::string source = scriptHashSource(f.bytes);
      // A script hash names its entry by slot and points at its source string, which sits directly
      // after that file's key in strings.
      scriptHashes.push_back(ScriptHash{narrow32(slot), narrow32(strings.size()), narrow32(source.size()), 0});
      strings += source;
    }
  }

  // The header is zero-initialised, so padding and any field not set below are written as zeros.
  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.entryCount = narrow32(n);
  header.bucketCount = bucketCount;
  header.scriptHashCount = narrow32(scriptHashes.size());
  // The strings section starts right after the fixed-size tables: header, displacement words,
  // entries and script hashes, in the order append writes them below.
  header.stringsOffset = sizeof(Header) + displacement.size() * sizeof(std::uint32_t) + entries.size() * sizeof(Entry) +
                         scriptHashes.size() * sizeof(ScriptHash);
  header.stringsSize = strings.size();
  header.dataOffset = header.stringsOffset + strings.size();
  header.dataSize = data.size();

  std::vector<std::byte> out;
  out.reserve(static_cast<std::size_t>(header.dataOffset + data.size()));
  append(out, header);
  for (std::uint32_t d : displacement) append(out, d);
  for (const Entry& e : entries) append(out, e);
  for (const ScriptHash& s : scriptHashes) append(out, s);
  const std::size_t stringsAt = out.size();
  out.resize(stringsAt + strings.size() + data.size());
  // The copies are guarded because an empty string or vector need not give a usable pointer.
  if (!strings.empty()) std::memcpy(out.data() + stringsAt, strings.data(), strings.size());
  if (!data.empty()) std::memcpy(out.data() + stringsAt + strings.size(), data.data(), data.size());
  return out;
}

}  // namespace vireo::store
