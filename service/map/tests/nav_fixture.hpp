#pragma once
// A small navigation database in the service's table layout, around Shanghai and Beijing.
#include <filesystem>
#include <memory>

#include "map_service.hpp"
#include "navdata.hpp"

namespace vireo::map::testing {

// Creates the database file (replacing any old one) and returns its path.
std::filesystem::path writeNavFixture(const std::filesystem::path& dir);

// One map service per test program: loading the world basemap takes a moment.
MapService& sharedService();
std::shared_ptr<const SqliteNavData> sharedNav();

}  // namespace vireo::map::testing
