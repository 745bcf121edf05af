/*
 * Reads the packed asset store in place: open() validates the header, copies the hash and entry
 * tables, and checks that every section, key and compressed range lies inside the given bytes. The
 * store keeps views into those bytes, so they must outlive it. find() locates a key with two hash
 * rounds and a final key comparison, and decompress() inflates one Brotli-compressed file to
 * exactly its recorded size.
 */
#include "asset_store.hpp"

#include <brotli/decode.h>

#include <cstring>

namespace vireo::store {
namespace {

template <typename T>
bool readArray(std::span<const std::byte> bytes, std::size_t& offset, std::size_t count, std::vector<T>& out) {
  // Comparing count with the remaining bytes divided by the element size avoids overflowing count
  // * sizeof(T).
  if (count > (bytes.size() - offset) / sizeof(T)) return false;
  out.resize(count);
  if (count != 0) std::memcpy(out.data(), bytes.data() + offset, count * sizeof(T));
  offset += count * sizeof(T);
  return true;
}

bool fits(std::uint64_t offset, std::uint64_t size, std::uint64_t limit) {
  // Written as size <= limit - offset so that large values cannot wrap the sum; offset 8 with size
  // 4 fits a limit of 12 but not 11.
  return offset <= limit && size <= limit - offset;
}

std::optional<AssetStore> fail(std::string* error, const char* reason) {
  if (error) *error = reason;
  return std::nullopt;
}

}  // namespace

std::optional<AssetStore> AssetStore::open(std::span<const std::byte> bytes, std::string* error) {
  AssetStore store;
  if (bytes.size() < sizeof(Header)) return fail(error, "asset store is truncated");
  std::memcpy(&store.header_, bytes.data(), sizeof(Header));
  const Header& h = store.header_;
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) return fail(error, "asset store has no valid signature");
  // find() takes a modulus by the bucket count, so a non-empty store needs at least one bucket.
  if (h.entryCount != 0 && h.bucketCount == 0) return fail(error, "asset store has no hash buckets");

  std::size_t offset = sizeof(Header);
  if (!readArray(bytes, offset, h.bucketCount, store.displacement_) ||
      !readArray(bytes, offset, h.entryCount, store.entries_) ||
      !readArray(bytes, offset, h.scriptHashCount, store.scriptHashes_))
    return fail(error, "asset store tables are truncated");
  // Each section must begin after the tables just read and end within the given bytes.
  if (!fits(h.stringsOffset, h.stringsSize, bytes.size()) || !fits(h.dataOffset, h.dataSize, bytes.size()) ||
      h.stringsOffset < offset || h.dataOffset < offset)
    return fail(error, "asset store sections lie outside the store");

  store.strings_ = {reinterpret_cast<const char*>(bytes.data() + h.stringsOffset), static_cast<std::size_t>(h.stringsSize)};
  store.data_ = bytes.subspan(static_cast<std::size_t>(h.dataOffset), static_cast<std::size_t>(h.dataSize));
  for (const Entry& e : store.entries_) {
    // Key and data ranges are relative to the strings and data sections and are checked against
    // those sections' sizes.
    if (!fits(e.keyOffset, e.keySize, h.stringsSize) || !fits(e.dataOffset, e.compressedSize, h.dataSize))
      return fail(error, "asset store entry lies outside the store");
  }
  for (const ScriptHash& s : store.scriptHashes_) {
    if (s.entrySlot >= h.entryCount || !fits(s.textOffset, s.textSize, h.stringsSize))
      return fail(error, "asset store script hash lies outside the store");
  }
  store.base_ = bytes.data();
  store.entryCount_ = h.entryCount;
  return store;
}

StoredFile AssetStore::at(std::size_t slot) const {
  const Entry& e = entries_[slot];
  return StoredFile{strings_.substr(e.keyOffset, e.keySize),
                    data_.subspan(static_cast<std::size_t>(e.dataOffset), static_cast<std::size_t>(e.compressedSize)),
                    e.size};
}

std::optional<StoredFile> AssetStore::find(std::string_view key) const {
  if (entryCount_ == 0) return std::nullopt;
  // The first hash picks a bucket, and that bucket's displacement seeds a second hash that picks
  // the slot, e.g. displacement 5 gives slot storeHash(5, key) % entryCount.
  const std::uint32_t bucket = static_cast<std::uint32_t>(storeHash(0, key) % displacement_.size());
  const std::size_t slot = static_cast<std::size_t>(storeHash(displacement_[bucket], key) % entryCount_);
  StoredFile file = at(slot);
  // An absent key still lands on some slot, so the stored key is compared before the file is
  // returned.
  if (file.key != key) return std::nullopt;
  return file;
}

std::vector<AssetStore::ScriptHashEntry> AssetStore::scriptHashes() const {
  std::vector<ScriptHashEntry> list;
  list.reserve(scriptHashes_.size());
  for (const ScriptHash& s : scriptHashes_)
    list.push_back({at(s.entrySlot).key, strings_.substr(s.textOffset, s.textSize)});
  return list;
}

std::size_t AssetStore::compressedBytes() const { return data_.size(); }

std::uint64_t AssetStore::decompressedBytes() const {
  std::uint64_t total = 0;
  for (const Entry& e : entries_) total += e.size;
  return total;
}

std::optional<std::vector<std::byte>> decompress(const StoredFile& file) {
  // One spare byte so that an empty file still has a buffer, and a stream
  // longer than recorded is caught rather than cut.
  std::vector<std::byte> out(static_cast<std::size_t>(file.size) + 1);
  std::size_t outSize = out.size();
  const auto result = BrotliDecoderDecompress(file.compressed.size(), reinterpret_cast<const std::uint8_t*>(file.compressed.data()),
                                              &outSize, reinterpret_cast<std::uint8_t*>(out.data()));
  // A stream longer than recorded either fails for lack of room or fills the spare byte, and a
  // shorter one leaves outSize below file.size; either way the file counts as corrupt.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || outSize != file.size) return std::nullopt;
  out.resize(outSize);
  return out;
}

}  // namespace vireo::store
