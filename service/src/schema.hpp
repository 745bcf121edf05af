#pragma once

#include "db.hpp"

namespace vireo::service {

// Creates every table and index that is missing. Safe to run on each start.
void createSchema(Database& db);

// Layout of the navigation tables; a database built by an older importer is rebuilt.
inline constexpr const char* kNavDataVersion = "3";

// True once the navigation data has been imported into this database.
bool hasNavData(Database& db);

}  // namespace vireo::service
