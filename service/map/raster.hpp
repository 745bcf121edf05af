#pragma once
// Raster tiles drawn from the elevation model: Terrarium elevation, shaded relief and
// the imagery stand-in.
#include <string>

#include "elevation.hpp"
#include "tile_math.hpp"

namespace vireo::map {

enum class RasterStyle { Relief, Imagery };

// PNG whose pixels encode metres as (R * 256 + G + B / 256) - 32768.
std::string renderTerrariumTile(const ElevationModel& model, const TileId& tile, int size);
std::string renderShadedTile(const ElevationModel& model, const TileId& tile, int size, RasterStyle style);

double decodeTerrarium(unsigned r, unsigned g, unsigned b);
void encodeTerrarium(double metres, unsigned char rgb[3]);

}  // namespace vireo::map
