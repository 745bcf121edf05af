#pragma once
// Chart georeference: a north-up chart drawn linearly in latitude and longitude, and the two
// control points (corners of its plan frame) that place it.
#include <nlohmann/json.hpp>
#include <optional>

namespace vireo::charts {

struct PixelPoint {
  double x = 0;
  double y = 0;
};

// Control point 1 is the lower-left frame corner, point 2 the upper-right (y grows downwards).
struct Planview {
  double lat1 = 0, lng1 = 0, lat2 = 0, lng2 = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;

  nlohmann::json toJson() const;
};

// The pixel of a position between the two control points; nullopt outside them.
std::optional<PixelPoint> chartPixelFor(double lat, double lng, const Planview& planview);

// A linear plan frame: the rectangle [left, right] x [top, bottom] in pixels covers
// [west, east] x [south, north] in degrees.
struct PlanFrame {
  double left = 0, top = 0, right = 0, bottom = 0;
  double west = 0, south = 0, east = 0, north = 0;

  // Fits the box of positions into a frame of the given pixel rectangle, to scale at the box's
  // middle latitude (metres per pixel equal both ways), centred, with `marginFraction` of the
  // frame left free on each side.
  static PlanFrame fit(double left, double top, double right, double bottom, double south, double west, double north,
                       double east, double marginFraction);

  // Any position, also outside the frame.
  PixelPoint project(double lat, double lng) const;
  double pixelsPerDegreeLat() const { return (bottom - top) / (north - south); }
  double pixelsPerDegreeLng() const { return (right - left) / (east - west); }
  // Metres on the ground per pixel (north-south).
  double metresPerPixel() const;
  Planview planview() const { return {south, west, north, east, left, bottom, right, top}; }
};

}  // namespace vireo::charts
