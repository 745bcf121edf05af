// Published sector outlines: centre cells (the part of the sphere nearer to a centre station
// than to any other, at most 400 NM from it) and 30 NM rings around approach and departure
// positions. Polygons crossing ±180° are split into a MultiPolygon.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "controllers.hpp"

namespace vireo::traffic {

inline constexpr double kCentreLimitNm = 400;
inline constexpr double kApproachRingNm = 30;

// Outline vertices ([lon, lat] with longitudes continuous around the station) of the station's
// cell among `stations`, sampled at `bearings` evenly spaced bearings.
std::vector<std::pair<double, double>> centreCell(const std::vector<CentreStation>& stations, std::size_t station, int bearings = 180);

// A closed ring of [lon, lat] points (longitudes continuous, possibly beyond ±180) as a GeoJSON
// Polygon, or a MultiPolygon when it crosses the antimeridian.
nlohmann::json ringGeometry(std::vector<std::pair<double, double>> ring);

// The rows of app.json: {icao, name, geojson}, centres first, in a fixed order.
nlohmann::json sectorRows(const std::vector<CentreStation>& centres, const std::vector<Position>& positions);

}  // namespace vireo::traffic
