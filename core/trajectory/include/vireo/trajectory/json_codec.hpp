// JSON face of the trajectory builder, shared by the WebAssembly binding and
// the native command-line tool.
#pragma once

#include <string>
#include <string_view>

namespace vireo::trajectory {

// Records (a JSON array of leg objects) and options (a JSON object) in;
// `{"ok":[legs]}` or `{"error":"message"}` out. Never throws.
std::string buildProcedureJson(std::string_view recordsJson, std::string_view optionsJson);

}  // namespace vireo::trajectory
