// The WebAssembly face of the trajectory builder: JSON text in, JSON text out.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "vireo/trajectory/json_codec.hpp"

// Returns a NUL-terminated answer the caller frees, or null when out of memory.
extern "C" EMSCRIPTEN_KEEPALIVE char* tarsel_build_procedure(const char* recordsJson, const char* optionsJson) {
  const std::string answer = vireo::trajectory::buildProcedureJson(recordsJson, optionsJson);
  char* out = static_cast<char*>(std::malloc(answer.size() + 1));
  if (out != nullptr) std::memcpy(out, answer.c_str(), answer.size() + 1);
  return out;
}
