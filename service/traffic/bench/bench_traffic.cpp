// One simulation step of the whole network, per pilot count.
#include <benchmark/benchmark.h>

#include "../tests/traffic_world_fixture.hpp"
#include "simulation.hpp"
#include "traffic_service.hpp"

namespace {

// The world and simulation are built outside the timed loop, so only step(5) is measured. Items
// are iterations times range(0), so the rate is reported per pilot.
void BM_SimulationStep(benchmark::State& state) {
  const auto world = vireo::traffic::testing::fixtureWorld();
  vireo::traffic::Simulation sim(world, {21, static_cast<int>(state.range(0)), 7, 1797400800});
  for (auto _ : state) sim.step(5);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SimulationStep)->Arg(1000)->Arg(1500)->Arg(10000)->Unit(benchmark::kMillisecond);

// Measures building and dumping the online list JSON. The bytes counter holds the size from the
// last iteration.
void BM_OnlineListSerialise(benchmark::State& state) {
  const auto world = vireo::traffic::testing::fixtureWorld();
  vireo::traffic::Simulation sim(world, {21, static_cast<int>(state.range(0)), 7, 1797400800});
  std::size_t bytes = 0;
  for (auto _ : state) bytes = vireo::traffic::onlineListJson(sim, {}).dump().size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OnlineListSerialise)->Arg(1500)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
