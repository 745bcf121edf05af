#pragma once

#include "db.hpp"

namespace vireo::service {

// Creates every table and index that is missing. Safe to run on each start.
void createSchema(Database& db);

// True once the navigation data has been imported into this database.
bool hasNavData(Database& db);

}  // namespace vireo::service
