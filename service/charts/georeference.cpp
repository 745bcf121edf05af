/*
 * Converts between geographic positions and pixels for north-up charts drawn linearly in latitude
 * and longitude. PlanFrame::fit chooses one scale that fits a box of positions into a pixel
 * rectangle, and project and metresPerPixel read the resulting frame. chartPixelFor instead
 * interpolates between a Planview's two control points and refuses positions outside them.
 */
#include "georeference.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vireo::charts {

namespace {
// Metres in one degree of latitude on a sphere of the mean Earth radius, about 111,195 m.
constexpr double kMetresPerDegreeLat = 6371008.8 * std::numbers::pi / 180.0;
}

nlohmann::json Planview::toJson() const {
  return {{"latlng", {{"lat1", lat1}, {"lng1", lng1}, {"lat2", lat2}, {"lng2", lng2}}},
          {"pixels", {{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}}}};
}

std::optional<PixelPoint> chartPixelFor(double lat, double lng, const Planview& p) {
  if (lat < std::min(p.lat1, p.lat2) || lat > std::max(p.lat1, p.lat2)) return std::nullopt;
  if (lng < std::min(p.lng1, p.lng2) || lng > std::max(p.lng1, p.lng2)) return std::nullopt;
  const double u = (lng - p.lng1) / (p.lng2 - p.lng1);
  const double v = (lat - p.lat1) / (p.lat2 - p.lat1);
  return PixelPoint{p.x1 + u * (p.x2 - p.x1), p.y2 + (1 - v) * (p.y1 - p.y2)};
}

PlanFrame PlanFrame::fit(double left, double top, double right, double bottom, double south, double west, double north,
                         double east, double marginFraction) {
  const double midLat = (south + north) / 2;
  // Clamped at 0.05 so the longitude extent stays finite near the poles.
  const double cosLat = std::max(0.05, std::cos(midLat * std::numbers::pi / 180.0));
  const double width = right - left, height = bottom - top;
  const double usable = 1 - 2 * marginFraction;
  // Degrees of latitude per pixel so that the box fits both ways; a point-sized box gets 1 km.
  const double spanLat = std::max(north - south, 1e-9), spanLng = std::max(east - west, 1e-9);
  // The longitude span times cosLat is its length in latitude degrees; the larger fit wins, so the
  // other axis gets wider margins than marginFraction.
  double degPerPx = std::max(spanLat / (height * usable), spanLng * cosLat / (width * usable));
  degPerPx = std::max(degPerPx, 1000.0 / kMetresPerDegreeLat / std::min(width, height));
  const double midLng = (west + east) / 2;
  PlanFrame f{left, top, right, bottom, 0, 0, 0, 0};
  f.south = midLat - height / 2 * degPerPx;
  f.north = midLat + height / 2 * degPerPx;
  f.west = midLng - width / 2 * degPerPx / cosLat;
  f.east = midLng + width / 2 * degPerPx / cosLat;
  return f;
}

PixelPoint PlanFrame::project(double lat, double lng) const {
  return {left + (lng - west) * pixelsPerDegreeLng(), top + (north - lat) * pixelsPerDegreeLat()};
}

double PlanFrame::metresPerPixel() const { return kMetresPerDegreeLat / pixelsPerDegreeLat(); }

}  // namespace vireo::charts
