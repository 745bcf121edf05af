// Decoder throughput over a mix of report forms.
#include <benchmark/benchmark.h>

#include <array>

#include "vireo/weather/decoder.hpp"

namespace {

// Reference time for every decode; day-hour groups such as 160451Z are placed at or before it.
constexpr std::int64_t kNow = 1797400800;

// Six METAR forms: gusts with fractional visibility and RVR, a variable wind sector, m/s wind, an
// all-missing AUTO report, a correction with recent weather, wind shear and trend, and CAVOK.
constexpr std::array<const char*, 6> kMetars = {
    "METAR KJFK 160451Z 34018G28KT 1 1/2SM R04R/2200V4000FT -TSRA BR BKN008 OVC015CB M01/M03 A2992 RMK AO2 SLP132",
    "METAR EDDF 160520Z 24012KT 210V280 9999 FEW040 SCT120 05/01 Q1018 NOSIG",
    "METAR ZSPD 160500Z 34009MPS 6000 -RA BKN012 OVC040 18/12 Q1008 NOSIG",
    "METAR EGPF 160550Z AUTO /////KT //// // ////// ///// Q////",
    "METAR COR EGLL 160450Z 23015G35KT 200V260 3000 R27L/1100D +SHRA BKN010CB 09/08 Q0998 RESHRA WS R27L TEMPO 1500 TSRA",
    "METAR LFPG 160530Z 18004KT CAVOK 08/03 Q1021"};

void BM_DecodeMetar(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    // Cycles through the six reports in turn; flightCategory runs on each result, and
    // DoNotOptimize keeps that result from being discarded.
    auto m = vireo::weather::decodeMetar(kMetars[i++ % kMetars.size()], kNow);
    benchmark::DoNotOptimize(vireo::weather::flightCategory(m.conditions));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_DecodeMetar);

void BM_DecodeTaf(benchmark::State& state) {
  // One TAF with temperature groups, TEMPO, PROB30 TEMPO, BECMG and FM changes.
  const char* taf =
      "TAF ZSPD 160500Z 1606/1712 34012KT 9999 SCT030 TX21/1606Z TN12/1615Z TEMPO 1608/1612 TSRA BKN015CB "
      "PROB30 TEMPO 1700/1704 3000 BR BECMG 1704/1706 VRB03KT FM170900 02008KT CAVOK";
  for (auto _ : state) benchmark::DoNotOptimize(vireo::weather::decodeTaf(taf, kNow));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_DecodeTaf);

}  // namespace

BENCHMARK_MAIN();
