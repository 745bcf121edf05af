// Any bytes, read as a METAR and as a TAF: only DecodeError may come out.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vireo/weather/decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  constexpr std::int64_t kReference = 1781582400;  // 2026-06-16 04:00 UTC
  using namespace vireo::weather;
  try {
    const Metar m = decodeMetar(text, kReference);
    (void)flightCategory(m.conditions);
    (void)m.conditions.coverSummary();
  } catch (const DecodeError&) {
  }
  try {
    const Taf t = decodeTaf(text, kReference);
    for (const auto& p : t.periods) (void)flightCategory(p.conditions);
  } catch (const DecodeError&) {
  }
  (void)classifyReport(text);
  return 0;
}
