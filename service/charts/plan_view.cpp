// SID and STAR plan views, and the plan part of approach charts: the flown paths from the
// trajectory module, the fixes with their constraints, navaids and the runways.
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "chart_render.hpp"
#include "drawing.hpp"

namespace vireo::charts {

namespace {

using nlohmann::json;

// Page size and the plan frame inside it: 190 units above the frame are left for the header and
// 300 below it for the route list, limits and notice.
constexpr int kWidth = 1400, kHeight = 1900;
constexpr double kFrameLeft = 40, kFrameTop = 190, kFrameRight = 1360, kFrameBottom = 1600;

// The string at `key`, or an empty string when the key is absent or holds no string.
std::string text(const json& leg, const char* key) {
  const auto it = leg.find(key);
  return it != leg.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The number at `key`, or nullopt when absent or not numeric, so a JSON null reads as missing.
std::optional<double> number(const json& leg, const char* key) {
  const auto it = leg.find(key);
  return it != leg.end() && it->is_number() ? std::optional(it->get<double>()) : std::nullopt;
}

struct Fix {
  std::string ident;
  double lat = 0, lon = 0;
  bool flyOver = false;
  std::string altitude, speed;
  char altitudeKind = ' ';  // ARINC altitude description: + - B @ or blank
  std::string lower;        // second altitude of a B window
};

std::string feet(double value) { return formatThousands(value); }

// Collects fixes over the routes in order; the first leg naming an ident wins, and later legs with
// that ident are ignored even if their constraints differ. Legs lacking an ident or either
// coordinate give no fix.
std::vector<Fix> fixesOf(const std::vector<const ProcedureRoute*>& routes) {
  std::vector<Fix> fixes;
  std::set<std::string> seen;
  for (const auto* route : routes) {
    for (const json& leg : route->legs) {
      const std::string ident = text(leg, "waypoint_identifier");
      const auto lat = number(leg, "waypoint_latitude"), lon = number(leg, "waypoint_longitude");
      if (ident.empty() || !lat || !lon || !seen.insert(ident).second) continue;
      Fix f{ident, *lat, *lon, false, {}, {}, ' ', {}};
      const std::string code = text(leg, "waypoint_description_code");
      // Fly-over is a 'Y' in the description code's second character.
      f.flyOver = code.size() > 1 && code[1] == 'Y';
      const std::string desc = text(leg, "altitude_description");
      if (const auto a1 = number(leg, "altitude1")) {
        f.altitude = feet(*a1);
        // A blank altitude description reads as '@', and a second altitude is kept only for a 'B'
        // window.
        f.altitudeKind = desc.empty() ? '@' : desc[0];
        if (const auto a2 = number(leg, "altitude2"); a2 && f.altitudeKind == 'B') f.lower = feet(*a2);
      }
      if (const auto speed = number(leg, "speed_limit")) {
        const std::string d = text(leg, "speed_limit_description");
        // A '-' speed is a maximum and a '+' a minimum, so 250 with '-' reads "MAX 250 KT"; other
        // descriptions get no prefix.
        f.speed = (d == "-" ? "MAX " : d == "+" ? "MIN " : "") + feet(*speed) + " KT";
      }
      fixes.push_back(std::move(f));
    }
  }
  return fixes;
}

// An altitude with the bars charts use: under for at or above, over for at or below, both for at.
void drawAltitude(cairo_t* cr, double x, double y, const std::string& value, char kind, double size) {
  // For a 'B' window this draws only the over bar; drawPlanContent draws the second altitude on
  // the next row with kind '+', so altitude1 is over-barred and altitude2 under-barred.
  drawLabel(cr, x, y, value, size, true);
  const double w = textWidth(cr, value, size, true);
  cairo_set_line_width(cr, std::max(1.0, size / 12));
  setColour(cr, colour::kInk);
  if (kind == '+' || kind == '@' || kind == ' ') {
    cairo_move_to(cr, x, y + size * 0.22);
    cairo_line_to(cr, x + w, y + size * 0.22);
  }
  if (kind == '-' || kind == '@' || kind == ' ' || kind == 'B') {
    cairo_move_to(cr, x, y - size * 0.85);
    cairo_line_to(cr, x + w, y - size * 0.85);
  }
  cairo_stroke(cr);
}

// Joins the legs' idents with " - ", skipping an ident that matches the end of the text so far,
// such as one fix ending a leg and starting the next.
std::string routeText(const ProcedureRoute& route) {
  std::string out;
  for (const json& leg : route.legs) {
    const std::string ident = text(leg, "waypoint_identifier");
    if (ident.empty() || out.ends_with(ident)) continue;
    out += (out.empty() ? "" : " - ") + ident;
  }
  return out;
}

}  // namespace

// Routes of the chart's procedure whose runway is one of the chart's runways, in the procedure's
// order; empty when the procedure is not found.
std::vector<const ProcedureRoute*> chartRoutes(const AirportData& a, const ChartSpec& chart) {
  std::vector<const ProcedureRoute*> out;
  const Procedure* p = a.procedure(chart.category, chart.procedure);
  if (!p) return out;
  for (const auto& route : p->routes)
    if (std::find(chart.runways.begin(), chart.runways.end(), route.runway) != chart.runways.end()) out.push_back(&route);
  return out;
}

std::array<double, 4> planBounds(const AirportData& a, const ChartSpec& chart) {
  // The box starts at the airport reference point, so it always contains it, then grows over both
  // ends of every runway and every path point and leg waypoint of the chart's routes; non-finite
  // positions are skipped.
  double south = a.lat, north = a.lat, west = a.lon, east = a.lon;
  const auto add = [&](double lat, double lon) {
    if (!std::isfinite(lat) || !std::isfinite(lon)) return;
    south = std::min(south, lat);
    north = std::max(north, lat);
    west = std::min(west, lon);
    east = std::max(east, lon);
  };
  for (const Runway& r : a.runways) {
    add(r.first.lat, r.first.lon);
    add(r.farLat, r.farLon);
  }
  for (const auto* route : chartRoutes(a, chart)) {
    for (const auto& leg : route->flown)
      for (const auto& p : leg.points) add(p.lat, p.lon);
    for (const json& leg : route->legs) {
      const auto lat = number(leg, "waypoint_latitude"), lon = number(leg, "waypoint_longitude");
      if (lat && lon) add(*lat, *lon);
    }
  }
  // In south, west, north, east order, as PlanFrame::fit takes them.
  return {south, west, north, east};
}

ChartLayout planViewLayout(const AirportData& a, const ChartSpec& chart) {
  const auto [south, west, north, east] = planBounds(a, chart);
  return {kWidth, kHeight, PlanFrame::fit(kFrameLeft, kFrameTop, kFrameRight, kFrameBottom, south, west, north, east, 0.07)};
}

void drawPlanContent(cairo_t* cr, const AirportData& a, const ChartSpec& chart, const PlanFrame& f, double u) {
  // Everything up to the restore is clipped to the frame.
  cairo_save(cr);
  cairo_rectangle(cr, f.left, f.top, f.right - f.left, f.bottom - f.top);
  cairo_clip(cr);
  // Range rings around the airport every 10 NM.
  const PixelPoint arp = f.project(a.lat, a.lon);
  setColour(cr, colour::kLightGrey);
  cairo_set_line_width(cr, 1 * u);
  for (int nm = 10; nm <= 60; nm += 10) {
    // Nautical miles become pixels through metres: 10 NM is 18,520 m, so at 50 m per pixel that
    // ring's radius is about 370 pixels.
    cairo_arc(cr, arp.x, arp.y, nm * 1852 / f.metresPerPixel(), 0, 2 * std::numbers::pi);
    cairo_stroke(cr);
  }
  // Navaids.
  for (const Navaid& n : a.navaids) {
    const PixelPoint p = f.project(n.lat, n.lon);
    // Navaids whose centre lies outside the frame are skipped entirely, symbol and label alike.
    if (p.x < f.left || p.x > f.right || p.y < f.top || p.y > f.bottom) continue;
    setColour(cr, colour::kNavaid);
    if (n.kind == Navaid::Kind::Vor) drawVor(cr, p.x, p.y, 22 * u);
    else drawNdb(cr, p.x, p.y, 22 * u);
    std::string label = n.ident;
    if (n.frequency) label.append(" ").append(formatFrequency(*n.frequency));
    drawLabel(cr, p.x + 16 * u, p.y + 22 * u, label, 13 * u, true);
  }
  // Paths: transitions first, the procedure's own route over them.
  const auto routes = chartRoutes(a, chart);
  // Two passes: routes with a transition name first, then routes without one, so the procedure's
  // own path is stroked over its transitions.
  for (bool own : {false, true}) {
    for (const auto* route : routes) {
      if (route->transition.empty() != own) continue;
      setColour(cr, own ? colour::kRoute : colour::kTransition);
      cairo_set_line_width(cr, (own ? 3.2 : 2.2) * u);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      for (const auto& leg : route->flown) {
        if (leg.points.size() < 2) continue;
        const double dash[] = {10 * u, 7 * u};
        // Two dash entries give a 10-on, 7-off dash; zero entries turn dashing off, so undashed
        // legs are solid.
        cairo_set_dash(cr, dash, leg.isDashed ? 2 : 0, 0);
        // With no current point after the previous stroke, cairo treats the first line_to as a
        // move_to, so each leg starts its own line.
        for (const auto& p : leg.points) {
          const PixelPoint q = f.project(p.lat, p.lon);
          cairo_line_to(cr, q.x, q.y);
        }
        cairo_stroke(cr);
      }
      cairo_set_dash(cr, nullptr, 0, 0);
      // Direction arrow at the middle of the longest leg.
      const trajectory::LegTrajectory* longest = nullptr;
      // Longest by point count, not by ground length; ties keep the earlier leg.
      for (const auto& leg : route->flown)
        if (leg.points.size() >= 2 && (!longest || leg.points.size() > longest->points.size())) longest = &leg;
      if (longest) {
        // The arrow sits on the segment from point m-1 to point m: with 7 points m is 3, so it
        // points from point 2 to point 3. A segment under 0.01 pixels gives no direction and is
        // skipped.
        const std::size_t m = longest->points.size() / 2;
        const PixelPoint p = f.project(longest->points[m - (m > 0 ? 1 : 0)].lat, longest->points[m - (m > 0 ? 1 : 0)].lon);
        const PixelPoint q = f.project(longest->points[m].lat, longest->points[m].lon);
        const double ang = std::atan2(q.y - p.y, q.x - p.x);
        if (std::hypot(q.x - p.x, q.y - p.y) > 0.01) {
          cairo_save(cr);
          cairo_translate(cr, q.x, q.y);
          cairo_rotate(cr, ang);
          // A triangle with its tip 8u ahead of the point and a 12u-wide base 8u behind, filled in
          // the route's colour.
          cairo_move_to(cr, 8 * u, 0);
          cairo_line_to(cr, -8 * u, 6 * u);
          cairo_line_to(cr, -8 * u, -6 * u);
          cairo_close_path(cr);
          cairo_fill(cr);
          cairo_restore(cr);
        }
      }
    }
  }
  // Fixes with names and constraints.
  for (const Fix& fx : fixesOf(routes)) {
    const PixelPoint p = f.project(fx.lat, fx.lon);
    setColour(cr, colour::kInk);
    drawFix(cr, p.x, p.y, 16 * u, fx.flyOver);
    double y = p.y - 14 * u;
    drawLabel(cr, p.x + 12 * u, y, fx.ident, 15 * u, true);
    y += 19 * u + 16 * u;
    if (!fx.altitude.empty()) {
      drawAltitude(cr, p.x + 12 * u, y, fx.altitude, fx.altitudeKind, 13 * u);
      y += 17 * u;
      if (!fx.lower.empty()) {
        drawAltitude(cr, p.x + 12 * u, y, fx.lower, '+', 13 * u);
        y += 17 * u;
      }
    }
    if (!fx.speed.empty()) drawLabel(cr, p.x + 12 * u, y, fx.speed, 12 * u);
  }
  // The restore drops the clip, so the runways are drawn without it.
  cairo_restore(cr);
  drawRunways(cr, a, f, u, false, chart.runways);
}

void drawPlanViewPage(cairo_t* cr, const AirportData& a, const ChartSpec& chart, const ChartLayout& layout) {
  const PlanFrame& f = layout.frame;
  drawChartHeader(cr, a, chart.name, layout.width, 1);
  drawFrameGraticule(cr, f, 14);
  drawNorthArrow(cr, f.right - 45, f.top + 70, 60);
  drawScaleBar(cr, f.left + 20, f.bottom - 60, 300, f.metresPerPixel(), 15);

  // Footer: the routes as fix lists, altitudes and the notice.
  setColour(cr, colour::kInk);
  // The footer starts 40 units under the frame; the limits text shares this baseline on the right.
  double y = kFrameBottom + 40;
  drawText(cr, 40, y, chart.category == "SID" ? "DEPARTURE ROUTES" : "ARRIVAL ROUTES", 18, true);
  y += 28;
  for (const auto* route : chartRoutes(a, chart)) {
    // Rows start at 1668 and step by 24, so at most seven fit before the 1820 cut-off; later
    // routes are not listed.
    if (y > layout.height - 80) break;
    // substr(2) drops the runway's first two characters, so "RW18" heads as "18", followed by " /
    // " and the transition when there is one.
    const std::string head = route->runway.substr(2) + (route->transition.empty() ? "" : " / " + route->transition);
    drawText(cr, 40, y, head, 16, true);
    drawText(cr, 230, y, routeText(*route) + (route->flown.empty() ? "   (path not computed)" : ""), 16);
    y += 24;
  }
  std::string limits;
  if (a.transitionAltitude) limits += "TRANS ALT " + feet(*a.transitionAltitude) + " FT";
  // The level is divided by 100 and truncated: 11000 gives FL110.
  if (a.transitionLevel) limits += "   TRANS LEVEL FL" + std::to_string(static_cast<int>(*a.transitionLevel / 100));
  if (a.speedLimit && a.speedLimitAltitude)
    limits += "   MAX " + feet(*a.speedLimit) + " KT BELOW " + feet(*a.speedLimitAltitude) + " FT";
  if (!limits.empty()) drawText(cr, layout.width - 40.0, kFrameBottom + 40, limits, 16, false, Align::Right);
  drawDemoNotice(cr, layout.width / 2.0, layout.height - 22, 22);
  // Last: the plan ends with the runways, so nothing covers their thresholds.
  drawPlanContent(cr, a, chart, f, 1);
}

}  // namespace vireo::charts
