/*
 * Keeps finished blobs in a recency list indexed by key and unfinished ones as shared futures, all
 * under one mutex; a condition variable hands out make slots, and insert evicts from the list's
 * back until the byte budget holds.
 */
#include "tile_cache.hpp"

namespace vireo::map {

TileCache::TileCache(std::size_t maxBytes, unsigned maxConcurrent)
    : maxBytes_(maxBytes), maxConcurrent_(maxConcurrent == 0 ? 1 : maxConcurrent) {}

std::optional<TileCache::Blob> TileCache::get(const std::string& key, const Maker& make) {
  std::promise<std::optional<Blob>> promise;
  {
    std::unique_lock lock(mutex_);
    if (auto it = index_.find(key); it != index_.end()) {
      lru_.splice(lru_.begin(), lru_, it->second);
      ++stats_.hits;
      return it->second->second;
    }
    // A follower waits on the leader's future outside the lock, getting its result or rethrowing
    // its exception; this counts as a hit.
    if (auto it = inflight_.find(key); it != inflight_.end()) {
      auto shared = it->second;
      ++stats_.hits;
      lock.unlock();
      return shared.get();
    }
    ++stats_.misses;
    // Registered before the slot wait, so requests arriving while this one queues join it.
    inflight_.emplace(key, promise.get_future().share());
    slotFreed_.wait(lock, [&] { return running_ < maxConcurrent_; });
    ++running_;
  }
  std::optional<Blob> result;
  std::exception_ptr failure;
  try {
    if (auto made = make()) result = std::make_shared<const std::string>(std::move(*made));
  } catch (...) {
    failure = std::current_exception();
  }
  {
    std::lock_guard lock(mutex_);
    --running_;
    inflight_.erase(key);
    if (result) insert(key, *result);
  }
  slotFreed_.notify_one();
  if (failure) {
    promise.set_exception(failure);
    std::rethrow_exception(failure);
  }
  promise.set_value(result);
  return result;
}

std::optional<TileCache::Blob> TileCache::find(const std::string& key) {
  std::lock_guard lock(mutex_);
  const auto it = index_.find(key);
  if (it == index_.end()) return std::nullopt;
  lru_.splice(lru_.begin(), lru_, it->second);
  ++stats_.hits;
  return it->second->second;
}

void TileCache::insert(const std::string& key, Blob value) {
  const std::size_t size = value->size() + key.size();
  // Key plus value count toward the budget; an oversized entry is returned uncached, and a fitting
  // one at the front is never evicted by the loop below.
  if (size > maxBytes_) return;
  lru_.emplace_front(key, std::move(value));
  index_[key] = lru_.begin();
  stats_.bytes += size;
  ++stats_.entries;
  while (stats_.bytes > maxBytes_ && !lru_.empty()) {
    auto& [k, v] = lru_.back();
    stats_.bytes -= v->size() + k.size();
    --stats_.entries;
    ++stats_.evictions;
    index_.erase(k);
    lru_.pop_back();
  }
}

TileCache::Stats TileCache::stats() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

}  // namespace vireo::map
