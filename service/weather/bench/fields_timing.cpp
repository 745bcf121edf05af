// Weather data files of one hour, each made cold in request order (the manifest's order), with
// the time it took and its sizes: bench_weather_fields [epoch-seconds]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "fields.hpp"

int main(int argc, char** argv) {
  using namespace vireo::weather;
  const std::int64_t now = argc > 1 ? std::atoll(argv[1]) : 1797400800;  // 2026-12-16 06:00 UTC
  const Atmosphere atmosphere(17);
  WeatherFields fields(atmosphere);
  std::printf("%-24s %9s %11s %9s\n", "file", "ms", "plain B", "gzip B");
  for (const auto& name : WeatherFields::fileNames()) {
    const auto start = std::chrono::steady_clock::now();
    const auto file = fields.file(name, std::nullopt, now);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-24s %9.0f %11zu %9zu\n", name.c_str(), ms, file->plain->size(), file->gzip->size());
  }
}
