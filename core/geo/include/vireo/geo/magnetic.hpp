#pragma once
// Earth's main magnetic field from the World Magnetic Model 2025 (degree and order 12).

#include <chrono>

namespace vireo::geo {

inline constexpr double kMagneticModelEpoch = 2025.0;
inline constexpr double kMagneticModelValidUntil = 2030.0;

struct MagneticField {
  double north = 0;        // X, nT
  double east = 0;         // Y, nT
  double down = 0;         // Z, nT
  double horizontal = 0;   // H, nT
  double total = 0;        // F, nT
  double inclination = 0;  // I, degrees, positive down
  double declination = 0;  // D, degrees, east of true north positive, in (-180, 180]
  // True when the date lies outside the model's five years: the secular variation is extrapolated.
  bool extrapolated = false;
};

// Field at a geodetic latitude and longitude (degrees, WGS 84), a height above the ellipsoid (km)
// and a date as a decimal year (2027.5 is mid-2027). Throws std::invalid_argument for a
// non-finite input or a latitude outside -90..90.
MagneticField magneticField(double latitudeDeg, double longitudeDeg, double heightKm,
                            double decimalYear);

// Declination alone (degrees, east positive): what turns a magnetic course into a true one
// (true = magnetic + declination).
double magneticDeclination(double latitudeDeg, double longitudeDeg, double heightKm,
                           double decimalYear);

// A UTC instant as a decimal year: the year plus the elapsed fraction of its days.
double decimalYear(std::chrono::system_clock::time_point when);

}  // namespace vireo::geo
