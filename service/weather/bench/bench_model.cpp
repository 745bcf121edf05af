// Model cost per station: one METAR from the atmosphere (cold: a new station and time each
// iteration), and a full state with the standard levels.
#include <benchmark/benchmark.h>

#include "reports.hpp"

namespace {

using namespace vireo::weather;

constexpr std::int64_t kNow = 1797400800;  // 2026-12-16 06:00 UTC

Station stationFor(std::int64_t i) {
  Station s;
  s.icao = "ZSPD";
  s.lat = -60.0 + static_cast<double>(i * 37 % 120);
  s.lon = -180.0 + static_cast<double>(i * 53 % 360);
  s.country = i % 3 == 0 ? "US" : "FR";
  s.issuesTaf = true;
  return s;
}

void BM_MetarFromModel(benchmark::State& state) {
  const Atmosphere atmosphere(17);
  const ReportGenerator generator(atmosphere);
  std::int64_t i = 0;
  for (auto _ : state) {
    // Routine times only (no SPECI checks): one model sample and its report.
    benchmark::DoNotOptimize(generator.latestMetar(stationFor(i), kNow + (i % 48) * 1800));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MetarFromModel);

void BM_MetarWithSpeciChecks(benchmark::State& state) {
  const Atmosphere atmosphere(17);
  const ReportGenerator generator(atmosphere);
  std::int64_t i = 0;
  for (auto _ : state) {
    // 25 minutes past: the routine report and five SPECI checks.
    benchmark::DoNotOptimize(generator.latestMetar(stationFor(i), kNow + (i % 48) * 1800 + 1500));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MetarWithSpeciChecks);

void BM_Taf(benchmark::State& state) {
  const Atmosphere atmosphere(17);
  const ReportGenerator generator(atmosphere);
  std::int64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(generator.taf(stationFor(i++), kNow - 3600));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Taf);

void BM_FullStateWithLevels(benchmark::State& state) {
  const Atmosphere atmosphere(17);
  std::int64_t i = 0;
  for (auto _ : state) {
    const Station s = stationFor(i++);
    benchmark::DoNotOptimize(atmosphere.sample(s.lat, s.lon, kNow, 0, true));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullStateWithLevels);

}  // namespace

BENCHMARK_MAIN();
