/*
 * Computes Earth's main magnetic field by spherical-harmonic synthesis. The geodetic position is
 * first turned into a geocentric radius and latitude, which feed one table of Legendre values.
 * Every Gauss coefficient, moved linearly from the epoch to the requested year, is then summed
 * into geocentric north, east and down components. Those are rotated back to the geodetic frame,
 * and horizontal intensity, total intensity, inclination and declination follow from them. The
 * summation depends on kCoefficients being sorted by ascending degree.
 */
#include "vireo/geo/magnetic.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace vireo::geo {
namespace {

// This sizes the Legendre tables. The coefficient list holds every order 0..n for each n from 1 to
// 12: 2 + 3 + … + 13 = 90 rows.
constexpr int kDegree = 12;

// One harmonic term. n is the degree and m is the order, with m <= n; h is zero whenever m is 0.
struct Coefficient {
  int n, m;
  double g, h;        // nT at the epoch
  double gDot, hDot;  // nT per year
};

// Gauss coefficients of WMM2025 (Schmidt semi-normalised), epoch 2025.0.
constexpr std::array<Coefficient, 90> kCoefficients{{
    { 1,  0, -29351.8,      0.0,     12.0,      0.0},
    { 1,  1,  -1410.8,   4545.4,      9.7,    -21.5},
    { 2,  0,  -2556.6,      0.0,    -11.6,      0.0},
    { 2,  1,   2951.1,  -3133.6,     -5.2,    -27.7},
    { 2,  2,   1649.3,   -815.1,     -8.0,    -12.1},
    { 3,  0,   1361.0,      0.0,     -1.3,      0.0},
    { 3,  1,  -2404.1,    -56.6,     -4.2,      4.0},
    { 3,  2,   1243.8,    237.5,      0.4,     -0.3},
    { 3,  3,    453.6,   -549.5,    -15.6,     -4.1},
    { 4,  0,    895.0,      0.0,     -1.6,      0.0},
    { 4,  1,    799.5,    278.6,     -2.4,     -1.1},
    { 4,  2,     55.7,   -133.9,     -6.0,      4.1},
    { 4,  3,   -281.1,    212.0,      5.6,      1.6},
    { 4,  4,     12.1,   -375.6,     -7.0,     -4.4},
    { 5,  0,   -233.2,      0.0,      0.6,      0.0},
    { 5,  1,    368.9,     45.4,      1.4,     -0.5},
    { 5,  2,    187.2,    220.2,      0.0,      2.2},
    { 5,  3,   -138.7,   -122.9,      0.6,      0.4},
    { 5,  4,   -142.0,     43.0,      2.2,      1.7},
    { 5,  5,     20.9,    106.1,      0.9,      1.9},
    { 6,  0,     64.4,      0.0,     -0.2,      0.0},
    { 6,  1,     63.8,    -18.4,     -0.4,      0.3},
    { 6,  2,     76.9,     16.8,      0.9,     -1.6},
    { 6,  3,   -115.7,     48.8,      1.2,     -0.4},
    { 6,  4,    -40.9,    -59.8,     -0.9,      0.9},
    { 6,  5,     14.9,     10.9,      0.3,      0.7},
    { 6,  6,    -60.7,     72.7,      0.9,      0.9},
    { 7,  0,     79.5,      0.0,      0.0,      0.0},
    { 7,  1,    -77.0,    -48.9,     -0.1,      0.6},
    { 7,  2,     -8.8,    -14.4,     -0.1,      0.5},
    { 7,  3,     59.3,     -1.0,      0.5,     -0.8},
    { 7,  4,     15.8,     23.4,     -0.1,      0.0},
    { 7,  5,      2.5,     -7.4,     -0.8,     -1.0},
    { 7,  6,    -11.1,    -25.1,     -0.8,      0.6},
    { 7,  7,     14.2,     -2.3,      0.8,     -0.2},
    { 8,  0,     23.2,      0.0,     -0.1,      0.0},
    { 8,  1,     10.8,      7.1,      0.2,     -0.2},
    { 8,  2,    -17.5,    -12.6,      0.0,      0.5},
    { 8,  3,      2.0,     11.4,      0.5,     -0.4},
    { 8,  4,    -21.7,     -9.7,     -0.1,      0.4},
    { 8,  5,     16.9,     12.7,      0.3,     -0.5},
    { 8,  6,     15.0,      0.7,      0.2,     -0.6},
    { 8,  7,    -16.8,     -5.2,      0.0,      0.3},
    { 8,  8,      0.9,      3.9,      0.2,      0.2},
    { 9,  0,      4.6,      0.0,      0.0,      0.0},
    { 9,  1,      7.8,    -24.8,     -0.1,     -0.3},
    { 9,  2,      3.0,     12.2,      0.1,      0.3},
    { 9,  3,     -0.2,      8.3,      0.3,     -0.3},
    { 9,  4,     -2.5,     -3.3,     -0.3,      0.3},
    { 9,  5,    -13.1,     -5.2,      0.0,      0.2},
    { 9,  6,      2.4,      7.2,      0.3,     -0.1},
    { 9,  7,      8.6,     -0.6,     -0.1,     -0.2},
    { 9,  8,     -8.7,      0.8,      0.1,      0.4},
    { 9,  9,    -12.9,     10.0,     -0.1,      0.1},
    {10,  0,     -1.3,      0.0,      0.1,      0.0},
    {10,  1,     -6.4,      3.3,      0.0,      0.0},
    {10,  2,      0.2,      0.0,      0.1,      0.0},
    {10,  3,      2.0,      2.4,      0.1,     -0.2},
    {10,  4,     -1.0,      5.3,      0.0,      0.1},
    {10,  5,     -0.6,     -9.1,     -0.3,     -0.1},
    {10,  6,     -0.9,      0.4,      0.0,      0.1},
    {10,  7,      1.5,     -4.2,     -0.1,      0.0},
    {10,  8,      0.9,     -3.8,     -0.1,     -0.1},
    {10,  9,     -2.7,      0.9,      0.0,      0.2},
    {10, 10,     -3.9,     -9.1,      0.0,      0.0},
    {11,  0,      2.9,      0.0,      0.0,      0.0},
    {11,  1,     -1.5,      0.0,      0.0,      0.0},
    {11,  2,     -2.5,      2.9,      0.0,      0.1},
    {11,  3,      2.4,     -0.6,      0.0,      0.0},
    {11,  4,     -0.6,      0.2,      0.0,      0.1},
    {11,  5,     -0.1,      0.5,     -0.1,      0.0},
    {11,  6,     -0.6,     -0.3,      0.0,      0.0},
    {11,  7,     -0.1,     -1.2,      0.0,      0.1},
    {11,  8,      1.1,     -1.7,     -0.1,      0.0},
    {11,  9,     -1.0,     -2.9,     -0.1,      0.0},
    {11, 10,     -0.2,     -1.8,     -0.1,      0.0},
    {11, 11,      2.6,     -2.3,     -0.1,      0.0},
    {12,  0,     -2.0,      0.0,      0.0,      0.0},
    {12,  1,     -0.2,     -1.3,      0.0,      0.0},
    {12,  2,      0.3,      0.7,      0.0,      0.0},
    {12,  3,      1.2,      1.0,      0.0,     -0.1},
    {12,  4,     -1.3,     -1.4,      0.0,      0.1},
    {12,  5,      0.6,      0.0,      0.0,      0.0},
    {12,  6,      0.6,      0.6,      0.1,      0.0},
    {12,  7,      0.5,     -0.1,      0.0,      0.0},
    {12,  8,     -0.1,      0.8,      0.0,      0.0},
    {12,  9,     -0.4,      0.1,      0.0,      0.0},
    {12, 10,     -0.2,     -1.0,     -0.1,      0.0},
    {12, 11,     -1.3,      0.1,      0.0,      0.0},
    {12, 12,     -0.7,      0.2,     -0.1,     -0.1},
}};

// This is the radius of the harmonic expansion, which is not the ellipsoid's semi-major axis
// below.
constexpr double kReferenceRadiusKm = 6371.2;
constexpr double kWgs84A = 6378.137;
constexpr double kWgs84F = 1 / 298.257223563;
// First eccentricity squared, e² = f(2 − f), about 0.0066944.
constexpr double kWgs84E2 = kWgs84F * (2 - kWgs84F);
constexpr double kRad = std::numbers::pi / 180;

using Table = std::array<std::array<double, kDegree + 1>, kDegree + 1>;

// Schmidt semi-normalised associated Legendre functions P[n][m] of cos(theta) and their
// derivatives by theta. For m >= 1 every P[n][m] carries a factor sin(theta); Q[n][m] is P[n][m]
// without it, so the east component needs no division and stays finite at the poles.
struct Legendre {
  // Each table is indexed [n][m]. Only entries with m <= n are written; the rest stay zero.
  Table p{}, dp{}, q{};
};

// Each diagonal P[m][m] is built from the previous one. The column then rises in n by the
// three-term recurrence. Example: for m = 2, k = sqrt(3/4), so P[2][2] = 0.866·sin²θ.
Legendre legendre(double cosTheta, double sinTheta) {
  Legendre l;
  l.p[0][0] = 1;
  for (int m = 0; m <= kDegree; ++m) {
    // P[1][1] is set directly because the general factor would give sqrt(1/2)·sinθ. The Schmidt
    // normalisation differs between m = 0 and m > 0.
    if (m == 1) {
      l.p[1][1] = sinTheta;
      l.dp[1][1] = cosTheta;
      l.q[1][1] = 1;
    } else if (m >= 2) {
      const double k = std::sqrt((2.0 * m - 1) / (2.0 * m));
      l.p[m][m] = k * sinTheta * l.p[m - 1][m - 1];
      l.dp[m][m] = k * (cosTheta * l.p[m - 1][m - 1] + sinTheta * l.dp[m - 1][m - 1]);
      // Q is P without its sinθ factor, so it takes the same factor k without the sinθ. Nothing is
      // divided by sinθ, which is zero at the poles.
      l.q[m][m] = k * l.p[m - 1][m - 1];
    }
    for (int n = m + 1; n <= kDegree; ++n) {
      const double a = 2.0 * n - 1;
      // For n = m + 1 there is no P[n − 2][m], so b and the n − 2 terms are zero. Example for n =
      // 2, m = 0: a = 3, b = 1, d = 2, which gives P[2][0] = (3cos²θ − 1)/2.
      const double b = n >= m + 2 ? std::sqrt(double((n - 1) * (n - 1) - m * m)) : 0.0;
      const double d = std::sqrt(double(n * n - m * m));
      const double p2 = n >= m + 2 ? l.p[n - 2][m] : 0.0;
      const double dp2 = n >= m + 2 ? l.dp[n - 2][m] : 0.0;
      const double q2 = n >= m + 2 ? l.q[n - 2][m] : 0.0;
      l.p[n][m] = (a * cosTheta * l.p[n - 1][m] - b * p2) / d;
      // This is the recurrence differentiated by θ with the product rule: d(cosθ·P)/dθ = cosθ·dP −
      // sinθ·P.
      l.dp[n][m] = (a * (cosTheta * l.dp[n - 1][m] - sinTheta * l.p[n - 1][m]) - b * dp2) / d;
      // Dividing every term of the recurrence by sinθ leaves it unchanged, so Q follows the same
      // recurrence with its own starting values.
      l.q[n][m] = (a * cosTheta * l.q[n - 1][m] - b * q2) / d;
    }
  }
  return l;
}

}  // namespace

MagneticField magneticField(double latitudeDeg, double longitudeDeg, double heightKm,
                            double decimalYear) {
  // NaN fails both comparisons of the latitude range check, so finiteness has to be checked
  // separately and first.
  if (!std::isfinite(latitudeDeg) || !std::isfinite(longitudeDeg) || !std::isfinite(heightKm) ||
      !std::isfinite(decimalYear)) {
    throw std::invalid_argument("magnetic field: position and date must be finite numbers");
  }
  // Exactly ±90 is accepted, because the Q table keeps the east component finite at the poles.
  if (latitudeDeg < -90 || latitudeDeg > 90) {
    throw std::invalid_argument("magnetic field: latitude must lie between -90 and 90 degrees");
  }

  // Geodetic position to geocentric spherical coordinates.
  const double phi = latitudeDeg * kRad;
  const double lambda = longitudeDeg * kRad;
  const double sinPhi = std::sin(phi);
  const double cosPhi = std::cos(phi);
  // This is the prime-vertical radius of curvature. At the equator sinφ = 0, so rc = 6378.137 km.
  const double rc = kWgs84A / std::sqrt(1 - kWgs84E2 * sinPhi * sinPhi);
  const double px = (rc + heightKm) * cosPhi;
  const double pz = (rc * (1 - kWgs84E2) + heightKm) * sinPhi;
  const double r = std::hypot(px, pz);
  // This is the geocentric latitude. At the equator pz = 0, so phiC = 0; away from the equator it
  // lies slightly closer to the equator than phi.
  const double phiC = std::asin(pz / r);
  // cos(theta) = sin(geocentric latitude), sin(theta) = cos(geocentric latitude).
  const Legendre l = legendre(std::sin(phiC), std::cos(phiC));

  // dt is negative before the epoch, and the linear drift then runs backwards. Example for 2027.5:
  // dt = 2.5, so the first g becomes −29351.8 + 2.5·12.0 = −29321.8.
  const double dt = decimalYear - kMagneticModelEpoch;
  double xc = 0, yc = 0, zc = 0;
  // ratio begins at (a/r)² and gains one more factor of a/r whenever n changes, so degree n uses
  // (a/r)^(n+2). The first row has n = 1 ≠ lastN, which lifts it straight to the cube. All of this
  // relies on the rows being grouped by ascending n.
  double ratio = (kReferenceRadiusKm / r) * (kReferenceRadiusKm / r);
  int lastN = 0;
  for (const Coefficient& c : kCoefficients) {
    if (c.n != lastN) {
      ratio *= kReferenceRadiusKm / r;
      lastN = c.n;
    }
    const double g = c.g + dt * c.gDot;
    const double h = c.h + dt * c.hDot;
    const double cosM = std::cos(c.m * lambda);
    const double sinM = std::sin(c.m * lambda);
    const double gh = g * cosM + h * sinM;
    // θ is colatitude, so dP/dθ is minus the derivative by latitude. That is why this sum enters
    // the northward component with a plus sign.
    xc += ratio * gh * l.dp[c.n][c.m];
    zc -= ratio * (c.n + 1) * gh * l.p[c.n][c.m];
    // Terms with m = 0 have no longitude dependence and add nothing east. Q stands in for P/sinθ
    // here.
    if (c.m > 0) yc += ratio * c.m * (g * sinM - h * cosM) * l.q[c.n][c.m];
  }

  // Rotate from the geocentric to the geodetic frame.
  const double psi = phiC - phi;
  MagneticField f;
  // This rotates by psi = phiC − phi, the small angle between the geocentric and geodetic
  // verticals. psi is negative in the northern hemisphere.
  f.north = xc * std::cos(psi) - zc * std::sin(psi);
  f.east = yc;
  f.down = xc * std::sin(psi) + zc * std::cos(psi);
  f.horizontal = std::hypot(f.north, f.east);
  f.total = std::hypot(f.horizontal, f.down);
  f.inclination = std::atan2(f.down, f.horizontal) / kRad;
  // atan2 places the declination in (−180, 180]. When both horizontal components are zero it
  // yields 0.
  f.declination = std::atan2(f.east, f.north) / kRad;
  // The model years count from 2025.0 inclusive to 2030.0 exclusive.
  f.extrapolated = decimalYear < kMagneticModelEpoch || decimalYear >= kMagneticModelValidUntil;
  return f;
}

// Runs the full field computation, so it throws for the same inputs.
double magneticDeclination(double latitudeDeg, double longitudeDeg, double heightKm,
                           double decimalYear) {
  return magneticField(latitudeDeg, longitudeDeg, heightKm, decimalYear).declination;
}

// The instant is floored to its day, which also gives the right calendar day before 1970. The
// elapsed time, in fractional days, is then divided by that year's 365 or 366 days. Example: 2
// July 2025 at 12:00 gives 182.5 / 365 = 0.5, so 2025.5.
double decimalYear(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const sys_days day = floor<days>(when);
  const year y = year_month_day{day}.year();
  const sys_days start{y / January / 1};
  const sys_days next{(y + years{1}) / January / 1};
  // The elapsed time is kept as double-valued days so that hours and seconds count toward the
  // fraction.
  const duration<double, days::period> elapsed = when - start;
  return int(y) + elapsed.count() / double((next - start).count());
}

}  // namespace vireo::geo
