/*
 * Tests TileCache, which returns a cached string for a key or runs the supplied generator to make
 * one, keeping entries within a byte budget and limiting how many generators run at once. The
 * tests cover least-recently-used eviction, oversized values, concurrent requests for one key, the
 * generation limit, and results that must not be stored.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tile_cache.hpp"

namespace vireo::map {
namespace {

TEST(TileCache, StaysWithinItsByteBoundAndEvictsTheLeastRecentlyUsed) {
  // A budget of 350 bytes with entries of 100 bytes each holds three entries, so a fourth entry
  // forces exactly one eviction.
  TileCache cache(350, 2);
  auto make = [](char c) { return [c] { return std::optional<std::string>(std::string(99, c)); }; };
  cache.get("a", make('a'));  // entries cost value + key = 100 bytes
  cache.get("b", make('b'));
  cache.get("c", make('c'));
  // Because a is already cached, the 'x' generator is never run; the hit only makes a the most
  // recently used, which leaves b as the oldest entry.
  cache.get("a", make('x'));  // touch a
  // Adding d raises the cost to 400 bytes, which is over 350, so b goes.
  cache.get("d", make('d'));  // evicts b
  const auto stats = cache.stats();
  EXPECT_LE(stats.bytes, 350u);
  EXPECT_EQ(stats.entries, 3u);
  EXPECT_EQ(stats.evictions, 1u);
  int calls = 0;
  auto counted = [&] { ++calls; return std::optional<std::string>("again"); };
  EXPECT_EQ(**cache.get("a", counted), std::string(99, 'a'));
  EXPECT_EQ(calls, 0);
  // Because b was evicted, this lookup has to run the generator again.
  cache.get("b", counted);
  EXPECT_EQ(calls, 1);
  // A value larger than the whole budget is served but not kept.
  EXPECT_EQ((*cache.get("huge", [] { return std::optional<std::string>(std::string(1000, 'h')); }))->size(), 1000u);
  // The 1000-byte value exceeds the whole budget, so keeping it would break the bound checked
  // here.
  EXPECT_LE(cache.stats().bytes, 350u);
}

TEST(TileCache, GeneratesEachKeyOnceUnderConcurrentRequests) {
  // Each generator sleeps for 30 ms, which makes the eight requests overlap; the other threads
  // must wait for the one running generation and share its result.
  TileCache cache(1 << 20, 2);
  std::atomic<int> calls{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      auto v = cache.get("same", [&] {
        ++calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return std::optional<std::string>("tile");
      });
      EXPECT_EQ(**v, "tile");
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(calls.load(), 1);
}

TEST(TileCache, BoundsHowManyGenerationsRunAtOnce) {
  // Six distinct keys with a limit of 2; each generator counts how many are running and records
  // the peak.
  TileCache cache(1 << 20, 2);
  std::atomic<int> running{0}, peak{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i)
    threads.emplace_back([&, i] {
      cache.get("k" + std::to_string(i), [&] {
        const int now = ++running;
        int seen = peak.load();
        // compare_exchange_weak reloads seen when it fails, so the loop ends once peak holds now
        // or a higher value recorded by another thread.
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        --running;
        return std::optional<std::string>("x");
      });
    });
  for (auto& t : threads) t.join();
  EXPECT_LE(peak.load(), 2);
  // This bound only shows that the generators actually ran.
  EXPECT_GE(peak.load(), 1);
}

TEST(TileCache, KeepsNeitherRefusalsNorFailures) {
  TileCache cache(1 << 20, 1);
  int calls = 0;
  auto none = [&] { ++calls; return std::optional<std::string>(); };
  // A generator that returns nullopt counts as a refusal; nothing is stored, so the second get
  // calls the generator again.
  EXPECT_FALSE(cache.get("k", none));
  EXPECT_FALSE(cache.get("k", none));
  EXPECT_EQ(calls, 2);
  EXPECT_THROW(cache.get("e", [&]() -> std::optional<std::string> { throw std::runtime_error("boom"); }), std::runtime_error);
  // The earlier throw for "e" left no entry and no stuck generation behind, so the key can still
  // be produced.
  EXPECT_EQ(**cache.get("e", [] { return std::optional<std::string>("ok"); }), "ok");
}

}  // namespace
}  // namespace vireo::map
