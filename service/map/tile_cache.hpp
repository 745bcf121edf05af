#pragma once
// A byte-bounded LRU cache for generated resources. Concurrent requests for the same key
// share one generation, and at most `maxConcurrent` generations run at a time, so a storm
// of requests neither multiplies work nor memory.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace vireo::map {

class TileCache {
 public:
  using Blob = std::shared_ptr<const std::string>;
  using Maker = std::function<std::optional<std::string>()>;

  TileCache(std::size_t maxBytes, unsigned maxConcurrent);

  // The cached value, or the result of `make` (run once per key even when asked for
  // concurrently). A maker's nullopt is passed on and not cached; its exceptions too.
  std::optional<Blob> get(const std::string& key, const Maker& make);
  // The cached value only: nullopt when it is absent or still being made.
  std::optional<Blob> find(const std::string& key);

  struct Stats {
    std::size_t entries = 0, bytes = 0, hits = 0, misses = 0, evictions = 0;
  };
  Stats stats() const;

 private:
  void insert(const std::string& key, Blob value);

  const std::size_t maxBytes_;
  const unsigned maxConcurrent_;
  mutable std::mutex mutex_;
  std::condition_variable slotFreed_;
  unsigned running_ = 0;
  std::list<std::pair<std::string, Blob>> lru_;  // front = most recent
  std::unordered_map<std::string, decltype(lru_)::iterator> index_;
  std::unordered_map<std::string, std::shared_future<std::optional<Blob>>> inflight_;
  Stats stats_;
};

}  // namespace vireo::map
