// JSON face of the trajectory builder, shared by the WebAssembly binding and
// the native command-line tool.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vireo::trajectory {

// Records (a JSON array of leg objects) and options (a JSON object) in;
// `{"ok":[legs]}` or `{"error":"message"}` out. Never throws, except std::bad_alloc.
std::string buildProcedureJson(std::string_view recordsJson, std::string_view optionsJson);

// The same build with the points kept as numbers, for the page: parsing a
// JSON text of every point costs more than the build itself.
struct CompactAnswer {
  // `{"ok":[{"points":n,"terminationCode":...,"isDashed":...,"allowSmoothing":...}]}`
  // (allowSmoothing only when known) or `{"error":"message"}`.
  std::string header;
  // Leg after leg: its n points then its end point, each as latitude,
  // longitude and altitude (NaN when unknown). Empty on error.
  std::vector<double> coordinates;
};
// Never throws, except std::bad_alloc.
CompactAnswer buildProcedureCompact(std::string_view recordsJson, std::string_view optionsJson);

}  // namespace vireo::trajectory
