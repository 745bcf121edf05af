/*
 * Turns the synthetic atmosphere into AIRMET and SIGMET reports. issue samples the model at each
 * grid cell's centre and records the convection flag, CAPE, worst icing and turbulence with the
 * levels where each reaches 0.4, and the 500 hPa wind. It then flood-fills, for each hazard kind,
 * the connected cells whose strength falls in that kind's range, and turns each area into a
 * GeoJSON feature with a hull outline, levels, movement and report text. current finds the start
 * of the issue period containing `now` for each kind, reuses the cached issue for it or builds
 * one, and merges both kinds into one FeatureCollection.
 */
#include "airsigmet.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

namespace vireo::weather {

namespace {

using nlohmann::json;

enum class Hazard { Convective, Icing, Turbulence };

struct Cell {
  double lat = 0, lon = 0;
  bool convective = false;
  double capeJkg = 0;
  double icing = 0, icingLowFt = 0, icingHighFt = 0;
  double turbulence = 0, turbLowFt = 0, turbHighFt = 0;
  double steerU = 0, steerV = 0;  // m/s, 500 hPa
};

struct Point {
  double lon, lat;
};

constexpr double kKtToMs = 0.514444;

// UTC in ISO form; epoch 0 gives "1970-01-01T00:00:00Z".
std::string isoTime(std::int64_t t) {
  const std::time_t tt = t;
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char s[32];
  std::strftime(s, sizeof s, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return s;
}

// Day, hour and minute in UTC: the 1st at 06:30 gives "010630", or "0630Z" with withZ.
std::string dayTime(std::int64_t t, bool withZ) {
  const std::time_t tt = t;
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char s[16];
  std::strftime(s, sizeof s, withZ ? "%H%MZ" : "%d%H%M", &tm);
  return s;
}

// Longitude as x and latitude as y; positive when o, a, b turn counter-clockwise.
double cross(const Point& o, const Point& a, const Point& b) {
  return (a.lon - o.lon) * (b.lat - o.lat) - (a.lat - o.lat) * (b.lon - o.lon);
}

// Convex hull, counter-clockwise, first point not repeated.
std::vector<Point> hull(std::vector<Point> pts) {
  // Monotone chain: points sorted by longitude, then latitude.
  std::sort(pts.begin(), pts.end(), [](const Point& a, const Point& b) { return a.lon < b.lon || (a.lon == b.lon && a.lat < b.lat); });
  // Corners shared by neighbouring cells appear several times and are removed here.
  pts.erase(std::unique(pts.begin(), pts.end(), [](const Point& a, const Point& b) { return a.lon == b.lon && a.lat == b.lat; }), pts.end());
  if (pts.size() < 3) return pts;
  // 2n slots are enough for both passes.
  std::vector<Point> h(2 * pts.size());
  std::size_t k = 0;
  for (const auto& p : pts) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p) <= 0) --k;
    h[k++] = p;
  }
  // t = k + 1 keeps the upper pass from popping points of the lower hull.
  for (std::size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
    h[k++] = pts[i];
  }
  // Both passes end on the starting point, so the last entry repeats the first and is dropped.
  h.resize(k - 1);
  return h;
}

std::string coordText(const Point& p) {
  // Hull longitudes can pass ±180 for areas crossing the antimeridian; remainder brings them back
  // into [-180, 180].
  const double lon = std::remainder(p.lon, 360.0);
  char s[32];
  // Whole degrees truncated, minutes rounded: latitude 40.5 and longitude -75.25 give "N4030
  // W07515".
  std::snprintf(s, sizeof s, "%c%02d%02d %c%03d%02d", p.lat >= 0 ? 'N' : 'S', static_cast<int>(std::abs(p.lat)),
                static_cast<int>(std::lround(std::fmod(std::abs(p.lat), 1.0) * 60)) % 60, lon >= 0 ? 'E' : 'W',
                static_cast<int>(std::abs(lon)), static_cast<int>(std::lround(std::fmod(std::abs(lon), 1.0) * 60)) % 60);
  return s;
}

const char* compass(double deg) {
  static const char* names[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
  // Nearest of eight points: 100° gives index 2, "E"; 350° rounds to 8, which wraps to "N".
  return names[static_cast<int>(std::lround(std::fmod(deg + 360.0, 360.0) / 45.0)) % 8];
}

// Nearest thousand feet as a flight level: 28,400 ft gives 280.
int flightLevel(double ft) { return static_cast<int>(std::lround(ft / 1000.0)) * 10; }

}  // namespace

json AirSigmetIssuer::issue(std::int64_t issueTime, bool sigmet) const {
  // With 3° cells this is 120 columns by 48 rows; row 0 is centred at 70.5° N and column 0 at
  // 178.5° W.
  const int columns = static_cast<int>(360.0 / kCellDeg);
  const int rows = static_cast<int>(2 * kMaxLat / kCellDeg);
  std::vector<Cell> cells(static_cast<std::size_t>(columns) * rows);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      Cell& cell = cells[static_cast<std::size_t>(r) * columns + c];
      cell.lat = kMaxLat - (r + 0.5) * kCellDeg;
      cell.lon = -180.0 + (c + 0.5) * kCellDeg;
      // Sea-level sample without levels; only the convection fields are used.
      const auto surface = atmosphere_.sample(cell.lat, cell.lon, issueTime, 0, false);
      // Thunderstorms or strong CAPE with rain over 1 mm/h both count as convection.
      cell.convective = surface.thunderstorm || (surface.capeJkg > 1200 && surface.precipMmH > 1.0);
      cell.capeJkg = surface.capeJkg;
      // Each hazard's strength is its worst level; its base and top are the levels where it is found.
      const auto band = [](double strength, double altitudeFt, double& worst, double& low, double& high) {
        worst = std::max(worst, strength);
        if (strength < 0.4) return;
        low = low == 0 ? altitudeFt : std::min(low, altitudeFt);
        high = std::max(high, altitudeFt);
      };
      for (const int hpa : {850, 700, 500, 400, 300, 250}) {
        const auto level = atmosphere_.level(cell.lat, cell.lon, issueTime, hpa);
        band(level.icing, level.altitudeFt, cell.icing, cell.icingLowFt, cell.icingHighFt);
        band(level.turbulence, level.altitudeFt, cell.turbulence, cell.turbLowFt, cell.turbHighFt);
        if (hpa == 500) {
          // windDirDeg is the direction the wind comes from; adding 180° gives its direction of
          // travel, split into east (u) and north (v) components in m/s.
          const double to = (level.windDirDeg + 180.0) * M_PI / 180.0;
          cell.steerU = level.windSpeedKt * kKtToMs * std::sin(to);
          cell.steerV = level.windSpeedKt * kKtToMs * std::cos(to);
        }
      }
    }
  }

  struct Kind {
    Hazard hazard;
    const char* name;
    const char* alpha;
    double threshold, ceiling;  // strength in [threshold, ceiling)
  };
  std::vector<Kind> kinds;
  if (sigmet) {
    // Convective strength is only 0 or 1, so the 0.5 threshold picks convective cells. The AIRMET
    // range [0.4, 0.7) ends where the SIGMET range begins, so a cell qualifies as either moderate
    // or severe for a hazard, never both.
    kinds = {{Hazard::Convective, "TS", "A", 0.5, 2.0}, {Hazard::Turbulence, "TURB", "B", 0.7, 2.0}, {Hazard::Icing, "ICING", "C", 0.7, 2.0}};
  } else {
    kinds = {{Hazard::Turbulence, "TURB", "T", 0.4, 0.7}, {Hazard::Icing, "ICING", "Z", 0.4, 0.7}};
  }
  const std::int64_t interval = sigmet ? kSigmetInterval : kAirmetInterval;
  const std::int64_t validTo = issueTime + interval;

  json features = json::array();
  for (const Kind& kind : kinds) {
    const auto strength = [&](const Cell& c) {
      switch (kind.hazard) {
        case Hazard::Convective: return c.convective ? 1.0 : 0.0;
        case Hazard::Icing: return c.icing;
        case Hazard::Turbulence: return c.turbulence;
      }
      return 0.0;
    };
    // -1 marks unvisited; labels are reset for each kind, so one cell can belong to areas of
    // several kinds.
    std::vector<int> label(cells.size(), -1);
    // Series numbers restart for each kind and issuer: an issuer's second turbulence SIGMET is
    // "B2".
    std::map<std::string, int> seriesByIssuer;
    for (std::size_t start = 0; start < cells.size(); ++start) {
      const double s0 = strength(cells[start]);
      if (label[start] >= 0 || s0 < kind.threshold || s0 >= kind.ceiling) continue;
      // One connected area (eight neighbours, columns wrapping around the globe).
      std::vector<std::size_t> area{start}, stack{start};
      label[start] = 1;
      while (!stack.empty()) {
        const std::size_t at = stack.back();
        stack.pop_back();
        const int r = static_cast<int>(at) / columns, c = static_cast<int>(at) % columns;
        for (int dr = -1; dr <= 1; ++dr) {
          for (int dc = -1; dc <= 1; ++dc) {
            const int nr = r + dr;
            if ((dr == 0 && dc == 0) || nr < 0 || nr >= rows) continue;
            // Columns wrap across the antimeridian; rows do not, so the grid edges at ±72° have no
            // neighbours beyond them.
            const std::size_t next = static_cast<std::size_t>(nr) * columns + static_cast<std::size_t>((c + dc + columns) % columns);
            const double s = strength(cells[next]);
            if (label[next] >= 0 || s < kind.threshold || s >= kind.ceiling) continue;
            label[next] = 1;
            area.push_back(next);
            stack.push_back(next);
          }
        }
      }
      // Icing and turbulence need at least three cells; a single convective cell makes an area.
      if (area.size() < (kind.hazard == Hazard::Convective ? 1u : 3u)) continue;

      // Corners of the area's cells, longitudes kept continuous with the first cell.
      const double lon0 = cells[area.front()].lon;
      std::vector<Point> corners;
      double sumLat = 0, sumLon = 0, steerU = 0, steerV = 0, low = 1e9, high = 0, cape = 0;
      for (const std::size_t i : area) {
        const Cell& cell = cells[i];
        // Longitudes are unwrapped relative to the first cell, so that cell at 178.5 and a
        // neighbour at -178.5 give 178.5 and 181.5, keeping the hull in one piece.
        const double lon = lon0 + std::remainder(cell.lon - lon0, 360.0);
        for (const double dx : {-0.5, 0.5})
          for (const double dy : {-0.5, 0.5}) corners.push_back({lon + dx * kCellDeg, cell.lat + dy * kCellDeg});
        sumLat += cell.lat, sumLon += lon, steerU += cell.steerU, steerV += cell.steerV;
        cape = std::max(cape, cell.capeJkg);
        // Each qualifying cell's worst strength is at least 0.4, so some level set its base and
        // top and `low` leaves 1e9.
        if (kind.hazard == Hazard::Icing) low = std::min(low, cell.icingLowFt), high = std::max(high, cell.icingHighFt);
        if (kind.hazard == Hazard::Turbulence) low = std::min(low, cell.turbLowFt), high = std::max(high, cell.turbHighFt);
      }
      const double n = static_cast<double>(area.size());
      // The centre is wrapped back into [-180, 180] before choosing the issuer.
      const double centreLat = sumLat / n, centreLon = std::remainder(sumLon / n, 360.0);
      // Convective tops come from the peak CAPE: 2,000 J/kg gives 28,000 + 9,000 = 37,000 ft,
      // capped at 50,000.
      if (kind.hazard == Hazard::Convective) low = 0, high = std::min(50000.0, 28000.0 + cape * 4.5);
      // Both levels are rounded to a thousand feet, and the top is forced at least 1,000 ft above
      // the base.
      low = std::round(low / 1000.0) * 1000.0, high = std::max(low + 1000.0, std::round(high / 1000.0) * 1000.0);
      // Areas drift with the mean steering wind, somewhat slower than it.
      const double u = 0.7 * steerU / n, v = 0.7 * steerV / n;
      // atan2(u, v) is the bearing the area moves towards, rounded to 10°; 355° rounds to 360 and
      // wraps to 0.
      const int moveDir = static_cast<int>(std::lround(std::fmod(std::atan2(u, v) * 180.0 / M_PI + 360.0, 360.0) / 10.0)) * 10 % 360;
      // Knots rounded to 5: v = 5 m/s gives 0.7 × 5 = 3.5 m/s, about 6.8 kt, reported as 5.
      const int moveSpd = static_cast<int>(std::lround(std::hypot(u, v) / kKtToMs / 5.0)) * 5;

      auto ring = hull(corners);
      std::vector<std::vector<double>> coordinates;
      for (const auto& p : ring) coordinates.push_back({p.lon, p.lat});
      // GeoJSON rings must end on their first point.
      coordinates.push_back(coordinates.front());

      // The issuer is chosen from the area's centre only, so the whole area goes to one issuer.
      const std::string icao = issuer_(centreLat, centreLon);
      const int number = ++seriesByIssuer[icao];
      const std::string series = std::string(kind.alpha) + std::to_string(number);
      const std::string severity = sigmet ? "SEV" : "MOD";
      const std::string type = sigmet ? "SIGMET" : "AIRMET";
      std::string phenomenon;
      if (kind.hazard == Hazard::Convective) phenomenon = "EMBD TS";
      else phenomenon = severity + (kind.hazard == Hazard::Icing ? " ICE" : " TURB");
      std::string raw = icao + " " + type + " " + series + " VALID " + dayTime(issueTime, false) + "/" +
                        dayTime(validTo, false) + " " + icao + "-\n" + icao + " FIR " + phenomenon + " FCST AT " +
                        dayTime(issueTime, true) + " WI";
      for (std::size_t i = 0; i < ring.size(); ++i) raw += (i ? " - " : " ") + coordText(ring[i]);
      raw += " - " + coordText(ring.front());
      if (kind.hazard == Hazard::Convective) raw += " TOP FL" + std::to_string(flightLevel(high));
      else raw += " FL" + std::to_string(flightLevel(low)) + "/" + std::to_string(flightLevel(high));
      // Speeds rounded below 5 kt are reported as stationary.
      raw += moveSpd < 5 ? std::string(" STNR") : std::string(" MOV ") + compass(moveDir) + " " + std::to_string(moveSpd) + "KT";
      raw += " NC=";

      features.push_back({{"type", "Feature"},
                          {"geometry", {{"type", "Polygon"}, {"coordinates", {coordinates}}}},
                          {"properties",
                           {{"airSigmetType", type},
                            {"seriesId", series},
                            {"alphaChar", kind.alpha},
                            {"hazard", kind.name},
                            {"severity", severity},
                            {"icaoId", icao},
                            {"altitudeLow1", low},
                            {"altitudeHi1", high},
                            {"movementDir", moveDir},
                            {"movementSpd", moveSpd},
                            {"validTimeFrom", isoTime(issueTime)},
                            {"validTimeTo", isoTime(validTo)},
                            {"rawAirSigmet", raw}}}});
    }
  }
  return features;
}

json AirSigmetIssuer::current(std::int64_t now) {
  json features = json::array();
  for (const bool sigmet : {true, false}) {
    const std::int64_t interval = sigmet ? kSigmetInterval : kAirmetInterval;
    // Floors `now` to a multiple of the interval, also for negative times: SIGMET at now = 20,000
    // gives 14,400, and at now = -1 gives -14,400.
    const std::int64_t issued = now - ((now % interval) + interval) % interval;
    json reports;
    {
      std::lock_guard lock(mutex_);
      // Only the lookup is locked; a missing issue is built outside the lock so other callers are
      // not held up while it is computed.
      if (const auto it = issued_.find({sigmet, issued}); it != issued_.end()) reports = it->second;
    }
    if (reports.is_null()) {
      reports = issue(issued, sigmet);
      std::lock_guard lock(mutex_);
      // Only the current issues are asked for again.
      std::erase_if(issued_, [&](const auto& entry) { return entry.first.first == sigmet; });
      issued_[{sigmet, issued}] = reports;
    }
    for (const auto& f : reports) features.push_back(f);
  }
  return {{"type", "FeatureCollection"}, {"features", features}};
}

}  // namespace vireo::weather
