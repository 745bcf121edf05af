// bench_charts DATABASE [AIRPORTS [FOLDER]]
//   Draws every chart of the airports with procedures, then the diagrams of the first AIRPORTS
//   (200) other airports with placed runways, each once cold and once from the cache, and prints
//   p50 and max per kind, the cache's bytes, and how far the map's Mercator placement of each
//   georeferenced chart lies from its linear latitude scale. With FOLDER, the charts of the
//   airports with procedures are also written there, to look at.
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "chart_render.hpp"
#include "chart_service.hpp"

using namespace vireo;

namespace {

// Wall time and this thread's processor time (what the drawing itself costs on a shared machine).
struct Timer {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  double cpu = threadCpuMs();
  static double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  }
  std::pair<double, double> elapsed() const {
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count(), threadCpuMs() - cpu};
  }
};

using Samples = std::vector<std::pair<double, double>>;

void report(const char* what, Samples samples) {
  if (samples.empty()) return;
  std::vector<double> wall, cpu;
  for (const auto& [w, c] : samples) {
    wall.push_back(w);
    cpu.push_back(c);
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  std::printf("%-22s n=%4zu  wall p50 %8.2f max %8.2f ms   cpu p50 %8.2f max %8.2f ms\n", what, wall.size(),
              wall[wall.size() / 2], wall.back(), cpu[cpu.size() / 2], cpu.back());
}

double mercatorY(double lat) { return std::log(std::tan(std::numbers::pi / 4 + lat * std::numbers::pi / 360)); }

// The largest north-south distance, in NM, between where a row of the image shows a latitude
// (linear) and where the map's image source, linear in Mercator between the corners, puts it.
double mercatorOffsetNm(const charts::ChartLayout& layout) {
  const auto& f = layout.frame;
  const double top = f.north + f.top / f.pixelsPerDegreeLat();
  const double bottom = f.south - (layout.height - f.bottom) / f.pixelsPerDegreeLat();
  double worst = 0;
  for (int row = 0; row <= layout.height; row += 4) {
    const double t = static_cast<double>(row) / layout.height;
    const double linear = top + (bottom - top) * t;
    const double y = mercatorY(top) + (mercatorY(bottom) - mercatorY(top)) * t;
    const double placed = (2 * std::atan(std::exp(y)) - std::numbers::pi / 2) * 180 / std::numbers::pi;
    worst = std::max(worst, std::abs(placed - linear) * 60);
  }
  return worst;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_charts DATABASE [AIRPORTS]\n");
    return 2;
  }
  if (sodium_init() < 0) return 1;
  const int diagramCount = argc > 2 ? std::atoi(argv[2]) : 200;
  const std::filesystem::path folder = argc > 3 ? argv[3] : "";
  if (!folder.empty()) std::filesystem::create_directories(folder);
  service::ProcedureService procedures(argv[1]);
  std::string key(32, '\0');
  randombytes_buf(key.data(), key.size());
  charts::ChartService service(argv[1], procedures, {key, 600, 256u << 20, 2},
                               [] { return std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::system_clock::now().time_since_epoch()).count(); },
                               [] { return std::string("http://127.0.0.1:6590"); });

  std::vector<std::string> demo, others;
  {
    service::Database db(argv[1], true);
    auto stmt = db.prepare("SELECT DISTINCT airport_identifier FROM procedure_legs ORDER BY 1");
    while (stmt.step()) demo.push_back(stmt.getText(0));
    auto rest = db.prepare(
        "SELECT DISTINCT airport_identifier FROM runways WHERE runway_latitude IS NOT NULL AND airport_identifier NOT IN"
        " (SELECT airport_identifier FROM procedure_legs) ORDER BY id LIMIT ?");
    rest.bind(1, diagramCount);
    while (rest.step()) others.push_back(rest.getText(0));
  }

  std::map<std::string, Samples> cold;
  Samples cached, load;
  double worstOffset = 0;
  std::string worstChart;
  const auto drawAll = [&](const std::string& icao, bool diagramOnly) {
    Timer timer;
    const auto airport = service.airport(icao);
    load.push_back(timer.elapsed());
    if (!airport) return;
    for (const auto& chart : airport->charts) {
      if (diagramOnly && chart.category != "APT") continue;
      timer = Timer();
      const auto bytes = service.file(chart.id);
      if (!folder.empty() && !diagramOnly)
        std::ofstream(folder / (chart.id + "." + chart.extension()), std::ios::binary) << *bytes;
      const char* kind = chart.category == "APT" ? "diagram (PNG)" : chart.georeferenced() ? "plan view (PNG)" : "approach/REF (PDF)";
      cold[kind].push_back(timer.elapsed());
      timer = Timer();
      service.file(chart.id);
      cached.push_back(timer.elapsed());
      if (const auto layout = charts::layoutOf(airport->data, chart)) {
        const double offset = mercatorOffsetNm(*layout);
        if (offset > worstOffset) {
          worstOffset = offset;
          worstChart = chart.id;
        }
      }
    }
  };
  for (const auto& icao : demo) drawAll(icao, false);
  for (const auto& icao : others) drawAll(icao, true);

  std::printf("airports: %zu with procedures, %zu diagrams only\n", demo.size(), others.size());
  report("airport data load", load);
  for (const auto& [kind, ms] : cold) report(kind.c_str(), ms);
  report("cached file", cached);
  const auto stats = service.cacheStats();
  std::printf("render cache: %zu files, %.2f MiB\n", stats.entries, static_cast<double>(stats.bytes) / 1048576.0);
  std::printf("largest Mercator offset: %.3f NM (%s)\n", worstOffset, worstChart.c_str());
  return 0;
}
