// Approach charts (PDF, one A4 page): briefing strip, plan view, vertical profile of the final
// approach, missed approach and minimums.
#include <algorithm>
#include <cmath>

#include "chart_render.hpp"
#include "drawing.hpp"
#include "geo.hpp"

namespace vireo::charts {

namespace {

using nlohmann::json;

// The page is A4 in points. kUnit converts the pixel sizes of the diagram header, 595 / 1400 ≈
// 0.425 pt per px.
constexpr double kPageWidth = 595, kPageHeight = 842;
constexpr double kUnit = kPageWidth / 1400;  // the PNG pages' sizes, scaled to points

// Returns an empty string when the key is absent or not a JSON string.
std::string text(const json& leg, const char* key) {
  const auto it = leg.find(key);
  return it != leg.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Returns nullopt when the key is absent or not a JSON number, so a number stored as a string is
// ignored.
std::optional<double> number(const json& leg, const char* key) {
  const auto it = leg.find(key);
  return it != leg.end() && it->is_number() ? std::optional(it->get<double>()) : std::nullopt;
}

// A leg is taken as the missed approach point when the fourth character of its description code is
// 'M'. Codes of three characters or fewer never qualify.
bool isMissedApproachPoint(const json& leg) {
  const std::string code = text(leg, "waypoint_description_code");
  return code.size() > 3 && code[3] == 'M';
}

struct ProfilePoint {
  std::string ident;
  double distanceNm = 0;  // to the missed approach point
  std::optional<double> altitude;
  char kind = ' ';
};

// The final approach's fixes, from the first fix to the missed approach point.
std::vector<ProfilePoint> profileOf(const ProcedureRoute& route) {
  // Legs with no position or ident are skipped, as are repeats of the previous ident. Collection
  // stops after the missed approach point, so missed-approach legs stay out; if no leg is flagged,
  // every fix is kept.
  std::vector<std::pair<ProfilePoint, std::pair<double, double>>> fixes;
  for (const json& leg : route.legs) {
    const auto lat = number(leg, "waypoint_latitude"), lon = number(leg, "waypoint_longitude");
    const std::string ident = text(leg, "waypoint_identifier");
    if (!lat || !lon || ident.empty()) continue;
    if (!fixes.empty() && fixes.back().first.ident == ident) continue;
    const std::string desc = text(leg, "altitude_description");
    fixes.push_back({{ident, 0, number(leg, "altitude1"), desc.empty() ? '@' : desc[0]}, {*lat, *lon}});
    if (isMissedApproachPoint(leg)) break;
  }
  std::vector<ProfilePoint> out;
  double along = 0;
  // The fixes are walked from last to first, adding each hop's distance, so every point holds its
  // along-track distance to the last kept fix. Inserting at the front restores the original order.
  // For A, B, MAP with hops of 5 and 4 NM, the distances are 9, 4 and 0.
  for (std::size_t i = fixes.size(); i-- > 0;) {
    if (i + 1 < fixes.size()) {
      const auto& [a, b] = std::pair{fixes[i].second, fixes[i + 1].second};
      along += service::geo::distanceNm(a.first, a.second, b.first, b.second);
    }
    ProfilePoint p = fixes[i].first;
    p.distanceNm = along;
    out.insert(out.begin(), p);
  }
  return out;
}

// Describes only the legs after the missed approach point. Climbs (CA/FA/VA) need an altitude and
// print 000° when no course is given. Direct legs include the turn when one is set. Holds are any
// two-letter terminator starting with H. Any other terminator adds nothing, and an empty result
// falls back to the ATC phrase.
std::string missedApproachText(const ProcedureRoute& route) {
  std::string out;
  bool after = false;
  for (const json& leg : route.legs) {
    if (!after) {
      after = isMissedApproachPoint(leg);
      continue;
    }
    const std::string pt = text(leg, "path_termination"), fix = text(leg, "waypoint_identifier");
    const auto altitude = number(leg, "altitude1");
    const auto course = number(leg, "magnetic_course");
    std::string step;
    if ((pt == "CA" || pt == "FA" || pt == "VA") && altitude) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%03.0f°", course.value_or(0));
      step = "climb on course " + std::string(buffer) + " to " + formatThousands(*altitude) + " FT";
    } else if (pt == "DF" || pt == "CF") {
      step = (text(leg, "turn_direction") == "L" ? "turn left direct " : text(leg, "turn_direction") == "R" ? "turn right direct " : "direct ") + fix;
    } else if (pt == "TF") {
      step = "to " + fix;
    } else if (pt.size() == 2 && pt[0] == 'H') {
      step = "hold at " + fix + (altitude ? " at " + formatThousands(*altitude) + " FT" : "");
    }
    if (!step.empty()) out += (out.empty() ? "" : ", ") + step;
  }
  return out.empty() ? "As directed by ATC" : out;
}

void box(cairo_t* cr, double x, double y, double w, double h) {
  setColour(cr, colour::kInk);
  cairo_set_line_width(cr, 0.8);
  cairo_rectangle(cr, x, y, w, h);
  cairo_stroke(cr);
}

// Needs at least two fixes. Distance runs from the first fix on the left to the MAP on the right,
// and maxDistance is at least 1 NM so px never divides by zero. The altitude scale is the highest
// constraint (at least 1000) × 1.25, rounded up to 500: 3000 becomes 3750, then 4000.
void drawProfile(cairo_t* cr, const AirportData& a, const ProcedureRoute& route, double x, double y, double w, double h) {
  box(cr, x, y, w, h);
  const auto points = profileOf(route);
  if (points.size() < 2) {
    drawText(cr, x + w / 2, y + h / 2, "Profile not available", 10, false, Align::Centre);
    return;
  }
  const double maxDistance = std::max(1.0, points.front().distanceNm);
  double maxAltitude = 1000;
  for (const auto& p : points) maxAltitude = std::max(maxAltitude, p.altitude.value_or(0));
  maxAltitude = std::ceil(maxAltitude * 1.25 / 500) * 500;
  const double left = x + 40, right = x + w - 60, top = y + 18, bottom = y + h - 26;
  const auto px = [&](double nm) { return right - (right - left) * nm / maxDistance; };
  const auto py = [&](double ft) { return bottom - (bottom - top) * ft / maxAltitude; };

  // Ground line and the altitude scale.
  setColour(cr, colour::kTerrain);
  // The terrain band fills from the airport elevation down to the baseline, or the whole band
  // above 0 ft when no elevation is published.
  cairo_rectangle(cr, left, py(a.elevationFt.value_or(0)), right - left, bottom - py(a.elevationFt.value_or(0)));
  cairo_fill(cr);
  setColour(cr, colour::kGrey);
  cairo_set_line_width(cr, 0.4);
  for (double ft = 1000; ft < maxAltitude; ft += 1000) {
    cairo_move_to(cr, left, py(ft));
    cairo_line_to(cr, right, py(ft));
    cairo_stroke(cr);
    drawText(cr, left - 4, py(ft) + 3, formatThousands(ft), 7, false, Align::Right);
  }
  // The descent through the constrained fixes.
  setColour(cr, colour::kRoute);
  cairo_set_line_width(cr, 1.6);
  // The descent line joins only the fixes that have an altitude, bridging any unconstrained fixes
  // between them.
  bool started = false;
  for (const auto& p : points) {
    if (!p.altitude) continue;
    if (!started) cairo_move_to(cr, px(p.distanceNm), py(*p.altitude));
    else cairo_line_to(cr, px(p.distanceNm), py(*p.altitude));
    started = true;
  }
  cairo_stroke(cr);
  for (const auto& p : points) {
    const double fx = px(p.distanceNm);
    setColour(cr, colour::kGrey);
    cairo_set_line_width(cr, 0.5);
    cairo_move_to(cr, fx, top);
    cairo_line_to(cr, fx, bottom);
    cairo_stroke(cr);
    setColour(cr, colour::kInk);
    drawText(cr, fx, y + 12, p.ident, 8, true, Align::Centre);
    char dist[32];
    std::snprintf(dist, sizeof dist, "%.1f", p.distanceNm);
    drawText(cr, fx, bottom + 10, dist, 7, false, Align::Centre);
    if (p.altitude) drawLabel(cr, fx + 3, py(*p.altitude) - 4, formatThousands(*p.altitude), 8, true);
  }
  drawText(cr, right + 6, bottom + 10, "NM to MAP", 7);
  drawText(cr, x + 4, y + 12, "FT", 7, true);
}

}  // namespace

// own is the last route with no transition, which is the procedure's own route. The runway is the
// first one the chart lists, and it is null when the list is empty.
std::string renderApproachChart(const AirportData& a, const ChartSpec& chart) {
  const auto routes = chartRoutes(a, chart);
  const ProcedureRoute* own = nullptr;
  for (const auto* r : routes)
    if (r->transition.empty()) own = r;
  const RunwayEnd* runway = chart.runways.empty() ? nullptr : a.runwayEnd(chart.runways.front());

  return renderPdf(kPageWidth, kPageHeight, 1, [&](cairo_t* cr, int) {
    drawChartHeader(cr, a, chart.name, kPageWidth, kUnit);
    // Briefing strip: frequencies, final course, threshold elevation.
    const double top = 84;
    box(cr, 20, top, kPageWidth - 40, 44);
    setColour(cr, colour::kInk);
    // Only APP, TWR, ATIS and GND are shown. They are laid out left to right with x advanced by
    // each item's measured width plus 14 pt; the row does not wrap.
    double x = 26;
    for (const Frequency& f : a.frequencies) {
      if (f.type != "APP" && f.type != "TWR" && f.type != "ATIS" && f.type != "GND") continue;
      const std::string item = f.type + " " + formatFrequency(f.mhz);
      drawText(cr, x, top + 15, item, 8.5, true);
      x += textWidth(cr, item, 8.5, true) + 14;
    }
    std::string finalCourse;
    if (own) {
      for (const json& leg : own->legs) {
        // The final course is taken from the missed approach point leg's magnetic course. If
        // several legs are flagged, the last one wins.
        if (isMissedApproachPoint(leg) && number(leg, "magnetic_course")) {
          char buffer[48];
          std::snprintf(buffer, sizeof buffer, "FINAL APP CRS %03.0f°", *number(leg, "magnetic_course"));
          finalCourse = buffer;
        }
      }
    }
    drawText(cr, 26, top + 34, finalCourse.empty() ? "FINAL APP CRS —" : finalCourse, 8.5, true);
    if (runway && runway->elevationFt)
      drawText(cr, 200, top + 34, "TDZE " + formatThousands(*runway->elevationFt) + " FT", 8.5, true);
    // The localizer is shown only for procedures whose ident starts with "I".
    if (runway && !runway->localizer.empty() && chart.procedure.starts_with("I"))
      drawText(cr, 320, top + 34, "LOC " + runway->localizer, 8.5, true);
    if (a.transitionAltitude) drawText(cr, kPageWidth - 26, top + 34, "TRANS ALT " + formatThousands(*a.transitionAltitude) + " FT", 8.5, true, Align::Right);

    // Plan view.
    const auto [south, west, north, east] = planBounds(a, chart);
    const PlanFrame frame = PlanFrame::fit(20, 136, kPageWidth - 20, 520, south, west, north, east, 0.06);
    drawFrameGraticule(cr, frame, 6);
    drawPlanContent(cr, a, chart, frame, 0.5);
    drawNorthArrow(cr, frame.right - 18, frame.top + 26, 24);
    drawScaleBar(cr, frame.left + 10, frame.bottom - 34, 110, frame.metresPerPixel(), 7);

    // Profile, missed approach, minimums.
    if (own) drawProfile(cr, a, *own, 20, 528, kPageWidth - 40, 170);
    box(cr, 20, 704, kPageWidth - 40, 40);
    setColour(cr, colour::kInk);
    drawText(cr, 26, 717, "MISSED APPROACH", 8, true);
    drawText(cr, 26, 732, own ? missedApproachText(*own) : "As directed by ATC", 8);
    box(cr, 20, 750, kPageWidth - 40, 52);
    const double threshold = runway && runway->elevationFt ? *runway->elevationFt : a.elevationFt.value_or(0);
    const bool precision = chart.procedure.starts_with("I") || chart.procedure.starts_with("G");
    const double height = precision ? 200 : 400;
    setColour(cr, colour::kInk);
    drawText(cr, 26, 764, "MINIMUMS", 8, true);
    drawText(cr, 26, 780, std::string(precision ? "DA(H) " : "MDA(H) ") + formatThousands(threshold + height) + " (" +
                              formatThousands(height) + ")", 10, true);
    drawText(cr, 230, 780, precision ? "RVR 550 m" : "VIS 1,600 m", 10, true);
    drawText(cr, 26, 795, "Circling and alternate minimums not published for demo charts.", 7);
    drawDemoNotice(cr, kPageWidth / 2, kPageHeight - 18, 11);
  });
}

// The y cursor flows down the page: each heading adds 8 before and 16 after, and each row adds 12.
// Rows past kPageHeight − 40 are dropped silently, so long tables are cut off at the page bottom,
// while headings are still drawn.
std::string renderReferencePage(const AirportData& a, const std::vector<ChartSpec>& charts) {
  return renderPdf(kPageWidth, kPageHeight, 1, [&](cairo_t* cr, int) {
    drawChartHeader(cr, a, "AIRPORT INFORMATION", kPageWidth, kUnit);
    double y = 96;
    const auto heading = [&](const std::string& title) {
      y += 8;
      setColour(cr, colour::kLightGrey);
      cairo_rectangle(cr, 20, y - 11, kPageWidth - 40, 15);
      cairo_fill(cr);
      setColour(cr, colour::kInk);
      drawText(cr, 24, y, title, 9, true);
      y += 16;
    };
    const auto row = [&](std::initializer_list<std::pair<double, std::string>> cells, bool bold = false) {
      if (y > kPageHeight - 40) return;
      setColour(cr, colour::kInk);
      for (const auto& [cx, value] : cells) drawText(cr, cx, y, value, 8, bold);
      y += 12;
    };

    heading("GENERAL");
    row({{24, "Name"}, {140, a.name}});
    if (!a.municipality.empty() || !a.country.empty()) row({{24, "Place"}, {140, a.municipality + (a.country.empty() ? "" : ", " + a.country)}});
    row({{24, "ICAO / IATA"}, {140, a.icao + (a.iata.empty() ? "" : " / " + a.iata)}});
    row({{24, "Reference point"}, {140, formatLatitude(a.lat) + "  " + formatLongitude(a.lon)}});
    row({{24, "Elevation"}, {140, a.elevationFt ? formatThousands(*a.elevationFt) + " FT" : "not published"}});
    char var[32];
    std::snprintf(var, sizeof var, "%.1f° %s", std::abs(a.magneticDeclination), a.magneticDeclination < 0 ? "W" : "E");
    row({{24, "Magnetic variation"}, {140, var}});
    if (a.transitionAltitude) row({{24, "Transition altitude"}, {140, formatThousands(*a.transitionAltitude) + " FT"}});
    // The level in feet is divided by 100 and truncated, so 6000 prints as FL60.
    if (a.transitionLevel) row({{24, "Transition level"}, {140, "FL" + std::to_string(static_cast<int>(*a.transitionLevel / 100))}});
    if (a.speedLimit && a.speedLimitAltitude)
      row({{24, "Speed limit"}, {140, formatThousands(*a.speedLimit) + " KT below " + formatThousands(*a.speedLimitAltitude) + " FT"}});

    heading("RUNWAYS");
    row({{24, "RWY"}, {64, "MAG"}, {104, "TRUE"}, {146, "LENGTH x WIDTH (FT)"}, {260, "THRESHOLD"}, {440, "TH ELEV"}, {500, "ILS"}}, true);
    for (const Runway& r : a.runways) {
      for (const RunwayEnd* e : {&r.first, r.second ? &*r.second : nullptr}) {
        if (!e) continue;
        char mag[16] = "", tru[16] = "";
        // The magnetic bearing is rounded to whole degrees, and the true bearing keeps one decimal
        // padded to five characters, so 7.5 prints as "007.5°".
        if (e->magneticBearing) std::snprintf(mag, sizeof mag, "%03.0f°", *e->magneticBearing);
        if (e->trueBearing) std::snprintf(tru, sizeof tru, "%05.1f°", *e->trueBearing);
        row({{24, e->designator}, {64, mag}, {104, tru},
             {146, formatThousands(r.lengthFt) + " x " + formatThousands(r.widthFt)},
             {260, formatLatitude(e->lat) + " " + formatLongitude(e->lon)},
             {440, e->elevationFt ? formatThousands(*e->elevationFt) : ""}, {500, e->localizer}});
      }
    }
    for (const auto& d : a.runwaysWithoutPosition) row({{24, d}, {64, "position not published"}});

    heading("COMMUNICATIONS");
    for (const Frequency& f : a.frequencies) row({{24, f.type}, {90, f.callsign}, {300, formatFrequency(f.mhz)}});
    if (a.frequencies.empty()) row({{24, "None published"}});

    heading("NAVAIDS WITHIN 60 NM");
    for (const Navaid& n : a.navaids) {
      // Distance and bearing are measured from the reference point, and navaids farther than 60 NM
      // are left out of the table.
      const double nm = service::geo::distanceNm(a.lat, a.lon, n.lat, n.lon);
      if (nm > 60) continue;
      char where[48];
      std::snprintf(where, sizeof where, "%.0f NM %03.0f°", nm, service::geo::bearingDeg(a.lat, a.lon, n.lat, n.lon));
      row({{24, n.ident}, {70, n.kind == Navaid::Kind::Vor ? "VOR" : "NDB"}, {110, n.name},
           {260, n.frequency ? formatFrequency(*n.frequency) : ""}, {330, where}});
    }

    heading("PROCEDURES AND CHARTS");
    for (const ChartSpec& c : charts) row({{24, c.category}, {70, c.name}, {330, c.id}});
    drawDemoNotice(cr, kPageWidth / 2, kPageHeight - 18, 11);
  });
}

}  // namespace vireo::charts
