// The airport diagram: runways to scale with designators, bearings and lengths, the airport's
// elevation and frequencies, a scale bar.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart_render.hpp"
#include "drawing.hpp"

namespace vireo::charts {

namespace {

// Page size in pixels. The plan view is fitted inside the frame rectangle. The footer boxes start
// 30 px below kFrameBottom, so their height is 1900 − 1550 − 70 = 280 px.
constexpr int kWidth = 1400, kHeight = 1900;
constexpr double kFrameLeft = 40, kFrameTop = 190, kFrameRight = 1360, kFrameBottom = 1520;

// A runway projected onto the page. a is the first threshold and b is the far end, which is either
// the second threshold or the point computed from bearing and length. The unit vector and half the
// width are used to build the strip's corners and to place its labels.
struct Strip {
  PixelPoint a, b;     // first threshold, far end
  double ux, uy;       // unit vector a -> b
  double widthPx;
};

// Clamping the length to 1e-9 means that if both ends project to the same pixel, the unit vector
// becomes (0, 0) instead of a division by zero. Width is converted from feet to metres and then to
// pixels, with minWidth as the floor: 150 ft at 5 m/px is 45.72 / 5 ≈ 9.1 px.
Strip stripOf(const Runway& r, const PlanFrame& f, double minWidth) {
  const PixelPoint a = f.project(r.first.lat, r.first.lon), b = f.project(r.farLat, r.farLon);
  const double len = std::max(1e-9, std::hypot(b.x - a.x, b.y - a.y));
  return {a, b, (b.x - a.x) / len, (b.y - a.y) / len, std::max(minWidth, r.widthFt * 0.3048 / f.metresPerPixel())};
}

// Returns empty when there is no magnetic bearing. Adding 359, taking modulo 360 and adding 1 maps
// the rounded bearing into 1..360, so north prints as 360 rather than 000. For example, 0.4 rounds
// to 0 and gives fmod(359, 360) + 1 = 360, while 90 gives 89 + 1 = 90, printed as "090°".
std::string magneticText(const RunwayEnd& end) {
  if (!end.magneticBearing) return {};
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%03.0f°", std::fmod(std::round(*end.magneticBearing) + 359, 360) + 1);
  return buffer;
}

// Text along the runway, kept upright.
void drawAlong(cairo_t* cr, PixelPoint at, double ux, double uy, const std::string& text, double size) {
  // The direction angle is folded into −90°..90° so labels never read upside down. A runway
  // pointing left (ux = −1) gives atan2 = π, which folds to 0, so the text still reads left to
  // right.
  double angle = std::atan2(uy, ux);
  if (angle > std::numbers::pi / 2) angle -= std::numbers::pi;
  if (angle < -std::numbers::pi / 2) angle += std::numbers::pi;
  cairo_save(cr);
  cairo_translate(cr, at.x, at.y);
  cairo_rotate(cr, angle);
  drawLabel(cr, 0, size * 0.35, text, size, false, Align::Centre);
  cairo_restore(cr);
}

// Draws an outlined box with a 30-unit light-grey title band and a bold title. unit scales every
// size, so the same code can serve pages of any resolution.
void drawBox(cairo_t* cr, double x, double y, double w, double h, const std::string& title, double unit) {
  setColour(cr, colour::kInk);
  cairo_set_line_width(cr, 1.5 * unit);
  cairo_rectangle(cr, x, y, w, h);
  cairo_stroke(cr);
  setColour(cr, colour::kLightGrey);
  cairo_rectangle(cr, x, y, w, 30 * unit);
  cairo_fill(cr);
  setColour(cr, colour::kInk);
  drawText(cr, x + 10 * unit, y + 21 * unit, title, 17 * unit, true);
}

}  // namespace

// Draws the header shared by the pixel diagram (u = 1) and the PDF pages (u = points per diagram
// pixel). The codes and title sit on one baseline, the place and facts on the next, then a rule
// and the demo notice. A negative declination is shown as west, so −3.0 prints "VAR 3.0°W".
void drawChartHeader(cairo_t* cr, const AirportData& a, const std::string& title, double width, double u) {
  setColour(cr, colour::kInk);
  const std::string codes = a.icao + (a.iata.empty() ? "" : " / " + a.iata);
  drawText(cr, 40 * u, 62 * u, codes, 44 * u, true);
  drawText(cr, width - 40 * u, 62 * u, title, 36 * u, true, Align::Right);
  std::string place = a.name;
  if (!a.municipality.empty()) place += " · " + a.municipality;
  if (!a.country.empty()) place += " · " + a.country;
  drawText(cr, 40 * u, 100 * u, place, 22 * u);
  std::string facts = a.elevationFt ? "ELEV " + formatThousands(*a.elevationFt) + " FT" : "ELEV —";
  char var[32];
  std::snprintf(var, sizeof var, "   VAR %.1f°%c", std::abs(a.magneticDeclination), a.magneticDeclination < 0 ? 'W' : 'E');
  facts += var;
  facts += "   ARP " + formatLatitude(a.lat) + " " + formatLongitude(a.lon);
  drawText(cr, width - 40 * u, 100 * u, facts, 20 * u, false, Align::Right);
  cairo_set_line_width(cr, 3 * u);
  cairo_move_to(cr, 40 * u, 118 * u);
  cairo_line_to(cr, width - 40 * u, 118 * u);
  cairo_stroke(cr);
  drawDemoNotice(cr, width / 2, 156 * u, 22 * u);
}

// The detailed mode draws to scale with dimensions and bearings. The other mode draws thin strips
// and labels only the ends named in labelled; those keys pass through runwayDesignator, so "RW16L"
// matches end "16L". All drawing is clipped to the frame, and the clip is removed by the final
// restore.
void drawRunways(cairo_t* cr, const AirportData& airport, const PlanFrame& f, double u, bool detailed,
                 const std::vector<std::string>& labelled) {
  const auto wanted = [&](const RunwayEnd& end) {
    return std::any_of(labelled.begin(), labelled.end(), [&](const std::string& k) { return runwayDesignator(k) == end.designator; });
  };
  cairo_save(cr);
  cairo_rectangle(cr, f.left, f.top, f.right - f.left, f.bottom - f.top);
  cairo_clip(cr);
  std::vector<Strip> strips;
  // Strips are built first so that the label and threshold passes share the same projection. The
  // strips are indexed in the same order as airport.runways.
  for (const Runway& r : airport.runways) strips.push_back(stripOf(r, f, (detailed ? 6 : 3) * u));
  for (const Strip& s : strips) {
    // (nx, ny) is the unit vector turned by 90° and scaled to half the strip width. The four
    // corners are the two ends pushed out to either side by this vector.
    const double nx = -s.uy * s.widthPx / 2, ny = s.ux * s.widthPx / 2;
    setColour(cr, colour::kRunway);
    cairo_move_to(cr, s.a.x + nx, s.a.y + ny);
    cairo_line_to(cr, s.b.x + nx, s.b.y + ny);
    cairo_line_to(cr, s.b.x - nx, s.b.y - ny);
    cairo_line_to(cr, s.a.x - nx, s.a.y - ny);
    cairo_close_path(cr);
    cairo_fill(cr);
    // A dashed centreline is drawn only on strips at least 8 units wide, inset 16 units from each
    // end.
    if (detailed && s.widthPx >= 8 * u) {
      const double dash[] = {14 * u, 10 * u};
      setColour(cr, colour::kPaper);
      cairo_set_dash(cr, dash, 2, 0);
      cairo_set_line_width(cr, 1.5 * u);
      cairo_move_to(cr, s.a.x + s.ux * 16 * u, s.a.y + s.uy * 16 * u);
      cairo_line_to(cr, s.b.x - s.ux * 16 * u, s.b.y - s.uy * 16 * u);
      cairo_stroke(cr);
      // The dash pattern is cleared here because it stays in the context; otherwise the threshold
      // bars stroked later would come out dashed.
      cairo_set_dash(cr, nullptr, 0, 0);
    }
  }
  if (detailed) {
    for (std::size_t i = 0; i < strips.size(); ++i) {
      const Runway& r = airport.runways[i];
      const Strip& s = strips[i];
      setColour(cr, colour::kInk);
      const PixelPoint mid{(s.a.x + s.b.x) / 2, (s.a.y + s.b.y) / 2};
      // The size text is set on the (−uy, ux) side of the strip, clear of its edge by 18 units.
      const double off = s.widthPx / 2 + 18 * u;
      std::string size = formatThousands(r.lengthFt) + " x " + formatThousands(r.widthFt) + " FT";
      drawAlong(cr, {mid.x - s.uy * off, mid.y + s.ux * off}, s.ux, s.uy, size, 17 * u);
      // Designators beyond each end, the magnetic bearing under them.
      const auto label = [&](const RunwayEnd& end, PixelPoint at, double dx, double dy) {
        // Callers pass the direction pointing into the runway, so subtracting it places the
        // designator 44 units outside the end. The second end passes the reversed vector so its
        // label lands beyond b.
        const PixelPoint p{at.x - dx * 44 * u, at.y - dy * 44 * u};
        drawLabel(cr, p.x, p.y + 9 * u, end.designator, 28 * u, true, Align::Centre);
        const std::string bearing = magneticText(end);
        if (!bearing.empty()) drawLabel(cr, p.x, p.y + 30 * u, bearing, 16 * u, false, Align::Centre);
      };
      label(r.first, s.a, s.ux, s.uy);
      if (r.second) label(*r.second, s.b, -s.ux, -s.uy);
    }
  } else {
    for (std::size_t i = 0; i < strips.size(); ++i) {
      const Runway& r = airport.runways[i];
      const Strip& s = strips[i];
      setColour(cr, colour::kInk);
      // In the thin plan mode, designators sit 14 units beyond each end, and only for the ends
      // asked for.
      if (wanted(r.first))
        drawLabel(cr, s.a.x - s.ux * 14 * u, s.a.y - s.uy * 14 * u + 5 * u, r.first.designator, 13 * u, true, Align::Centre);
      if (r.second && wanted(*r.second))
        drawLabel(cr, s.b.x + s.ux * 14 * u, s.b.y + s.uy * 14 * u + 5 * u, r.second->designator, 13 * u, true, Align::Centre);
    }
  }
  // Thresholds last, so nothing covers them.
  for (std::size_t i = 0; i < strips.size(); ++i) {
    const Strip& s = strips[i];
    const Runway& r = airport.runways[i];
    if (detailed) {
      const double nx = -s.uy * s.widthPx / 2, ny = s.ux * s.widthPx / 2;
      setColour(cr, colour::kThreshold);
      cairo_set_line_width(cr, 4 * u);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
      // A threshold bar is drawn at b only when the second end exists, because a computed far end
      // is not a threshold. Butt caps keep the bar exactly the strip's width.
      for (const auto& [p, has] : {std::pair{s.a, true}, {s.b, r.second.has_value()}}) {
        if (!has) continue;
        cairo_move_to(cr, p.x - nx, p.y - ny);
        cairo_line_to(cr, p.x + nx, p.y + ny);
        cairo_stroke(cr);
      }
    } else {
      drawThresholdDot(cr, s.a.x, s.a.y, 1.8 * u);
      if (r.second) drawThresholdDot(cr, s.b.x, s.b.y, 1.8 * u);
    }
  }
  cairo_restore(cr);
}

// The bounding box covers the reference point and both points of every runway, so no strip is cut
// off by the frame.
ChartLayout diagramLayout(const AirportData& a) {
  double south = a.lat, north = a.lat, west = a.lon, east = a.lon;
  for (const Runway& r : a.runways) {
    for (const auto& [lat, lon] : {std::pair{r.first.lat, r.first.lon}, {r.farLat, r.farLon}}) {
      south = std::min(south, lat);
      north = std::max(north, lat);
      west = std::min(west, lon);
      east = std::max(east, lon);
    }
  }
  return {kWidth, kHeight, PlanFrame::fit(kFrameLeft, kFrameTop, kFrameRight, kFrameBottom, south, west, north, east, 0.1)};
}

// Drawing order is header, graticule, north arrow, reference point, scale bar, footer, and the
// runways last.
void drawDiagram(cairo_t* cr, const AirportData& a, const ChartLayout& layout) {
  const PlanFrame& f = layout.frame;
  drawChartHeader(cr, a, "AIRPORT DIAGRAM", layout.width, 1);
  drawFrameGraticule(cr, f, 15);
  drawNorthArrow(cr, f.right - 50, f.top + 70, 70);
  // Airport reference point.
  const PixelPoint arp = f.project(a.lat, a.lon);
  setColour(cr, colour::kInk);
  cairo_set_line_width(cr, 2);
  cairo_arc(cr, arp.x, arp.y, 9, 0, 2 * std::numbers::pi);
  cairo_stroke(cr);
  cairo_move_to(cr, arp.x - 14, arp.y);
  cairo_line_to(cr, arp.x + 14, arp.y);
  cairo_move_to(cr, arp.x, arp.y - 14);
  cairo_line_to(cr, arp.x, arp.y + 14);
  cairo_stroke(cr);
  drawLabel(cr, arp.x + 14, arp.y - 12, "ARP", 14);
  drawScaleBar(cr, f.left + 20, f.bottom - 70, 320, f.metresPerPixel(), 16);

  // Footer: frequencies, runways.
  const double top = kFrameBottom + 30, boxHeight = layout.height - top - 70;
  drawBox(cr, 40, top, 640, boxHeight, "FREQUENCIES", 1);
  double y = top + 60;
  for (const Frequency& fr : a.frequencies) {
    // Rows start 60 px into the box and step 27 px. Listing stops before y passes 1820, so at most
    // 8 frequencies fit (1610 … 1799).
    if (y > top + boxHeight - 10) break;
    drawText(cr, 55, y, fr.type, 17, true);
    drawText(cr, 150, y, fr.callsign, 17);
    drawText(cr, 665, y, formatFrequency(fr.mhz), 17, true, Align::Right);
    y += 27;
  }
  if (a.frequencies.empty()) drawText(cr, 55, y, "None published", 17);
  drawBox(cr, 720, top, 640, boxHeight, "RUNWAYS", 1);
  y = top + 60;
  for (const Runway& r : a.runways) {
    // A missing second end becomes null and is skipped. Once the box is full, the loop keeps
    // running but draws nothing.
    for (const RunwayEnd* end : {&r.first, r.second ? &*r.second : nullptr}) {
      if (!end || y > top + boxHeight - 10) continue;
      drawText(cr, 735, y, end->designator, 17, true);
      drawText(cr, 800, y, magneticText(*end), 17);
      drawText(cr, 880, y, formatLatitude(end->lat) + " " + formatLongitude(end->lon), 17);
      if (end->elevationFt) drawText(cr, 1345, y, "TH " + formatThousands(*end->elevationFt) + " FT", 17, false, Align::Right);
      y += 27;
    }
  }
  // Runways without a position are listed after the placed ends, under the same height limit.
  for (const auto& unplaced : a.runwaysWithoutPosition) {
    if (y > top + boxHeight - 10) break;
    drawText(cr, 735, y, unplaced + "  position not published", 17);
    y += 27;
  }
  drawDemoNotice(cr, layout.width / 2.0, layout.height - 22, 22);
  // Drawn last: nothing may cover a threshold.
  drawRunways(cr, a, f, 1, true, {});
}

}  // namespace vireo::charts
