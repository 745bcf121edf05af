// Terminal procedures authored as ARINC 424 leg records (service/data/demo-procedures.json),
// checked against the navigation data and stored in procedure_legs and procedure_runways.
#pragma once

#include <filesystem>

#include "db.hpp"

namespace vireo::service {

// Adds the file's procedures to the tables (the caller empties them and holds the
// transaction). Every named fix, navaid, arc centre and runway must already be in the
// navigation data: the fix's coordinates are taken from there. Returns the number of legs;
// throws std::runtime_error with a one-line reason naming the airport, procedure and leg.
long importProcedures(Database& db, const std::filesystem::path& file);

}  // namespace vireo::service
