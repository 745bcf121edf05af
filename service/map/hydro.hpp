#pragma once
// Rivers and lakes from the GSHHG binned netCDF files (Debian package gmt-gshhg-low).
#include <filesystem>
#include <vector>

#include "world.hpp"

namespace vireo::map {

struct RiverLine {
  int level;  // 0 double-lined, 1-4 permanent (major to minor), 5-7 intermittent, 8-10 canals
  GeoLine line;
};

struct Lake {
  double areaKm2;
  GeoPolygon polygon;
};

// One resolution of the data set: rivers and the lakes of the shoreline file.
struct HydroLayer {
  std::vector<RiverLine> rivers;
  std::vector<Lake> lakes;
};

// Decodes binned_river_<res>.nc (every segment a line) and the lakes (level 2) of
// binned_GSHHS_<res>.nc, joining the pieces the bins cut them into back into rings.
// Throws std::runtime_error naming the file when it is missing or malformed.
HydroLayer readGshhg(const std::filesystem::path& dir, char resolution);

class HydroBasemap {
 public:
  // Reads the low and intermediate resolutions from `dir` (/usr/share/gmt-gshhg).
  explicit HydroBasemap(const std::filesystem::path& dir);
  // Coarse data below zoom 7, intermediate from there.
  const HydroLayer& forZoom(int zoom) const { return zoom < 7 ? low_ : intermediate_; }

 private:
  HydroLayer low_;
  HydroLayer intermediate_;
};

// The first zoom at which rivers of a GSHHG level are drawn (large for levels we never draw).
int riverMinZoom(int level);
// "river", "stream" or "canal" for a GSHHG river level.
const char* riverClass(int level);

}  // namespace vireo::map
