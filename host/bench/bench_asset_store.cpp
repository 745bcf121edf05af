// Asset store figures on the embedded interface: lookup time per key and the
// serving throughput of the largest script.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "protocol/app_protocol.hpp"
#include "store/asset_store.hpp"

// Bounds of the packed asset store embedded in the binary; their difference is its length in
// bytes.
extern "C" const unsigned char vireo_app_store_begin[];
extern "C" const unsigned char vireo_app_store_end[];

namespace {

// Opens the store once, on first use, and shares it across every benchmark so that opening it
// never falls inside a timed loop.
const vireo::store::AssetStore& appStore() {
  static const vireo::store::AssetStore store = *vireo::store::AssetStore::open(
      {reinterpret_cast<const std::byte*>(vireo_app_store_begin), static_cast<std::size_t>(vireo_app_store_end - vireo_app_store_begin)});
  return store;
}

void BM_LookupEveryKey(benchmark::State& state) {
  const auto& store = appStore();
  std::vector<std::string> keys;
  // Keys are gathered before timing starts, so the loop measures only find.
  for (std::size_t i = 0; i < store.size(); ++i) keys.emplace_back(store.at(i).key);
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.find(keys[next]));
    // Walks the keys in store order and wraps after the last one; with 3 keys the indexes go 0, 1,
    // 2, 0, 1, and so on.
    next = next + 1 == keys.size() ? 0 : next + 1;
  }
  state.counters["keys"] = static_cast<double>(keys.size());
}
BENCHMARK(BM_LookupEveryKey);

void BM_LookupMiss(benchmark::State& state) {
  const auto& store = appStore();
  // Times a lookup for a key that is expected to be absent.
  for (auto _ : state) benchmark::DoNotOptimize(store.find("/assets/not-stored-anywhere.js"));
}
BENCHMARK(BM_LookupMiss);

void BM_ServeLargestScript(benchmark::State& state) {
  const auto& store = appStore();
  std::string largest;
  std::uint64_t size = 0;
  // Keeps the script key with the largest size field; because the comparison is strict, a tie
  // keeps the key found first. With no script at all, largest stays empty and size stays 0.
  for (std::size_t i = 0; i < store.size(); ++i) {
    const auto file = store.at(i);
    if (vireo::store::isScriptKey(file.key) && file.size > size) {
      size = file.size;
      largest = std::string(file.key);
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(vireo::protocol::serve(store, largest));
  // Throughput counts the stored size field once per iteration.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
  state.SetLabel(largest);
}
BENCHMARK(BM_ServeLargestScript)->Unit(benchmark::kMillisecond);

void BM_StoreSize(benchmark::State& state) {
  const auto& store = appStore();
  for (auto _ : state) benchmark::DoNotOptimize(store.size());
  state.counters["files"] = static_cast<double>(store.size());
  state.counters["compressed_bytes"] = static_cast<double>(store.compressedBytes());
  state.counters["decompressed_bytes"] = static_cast<double>(store.decompressedBytes());
}
// A single iteration is enough, since the counters describe the store rather than a timing.
BENCHMARK(BM_StoreSize)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
