// The WebAssembly face of the trajectory builder: JSON text in, a small JSON
// header and the points as doubles out, read straight from the module's memory.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>

#include "vireo/trajectory/json_codec.hpp"

namespace {

// The first four words are what the caller reads: header address and length
// in bytes, coordinates address and count.
struct ModuleAnswer {
  std::uint32_t view[4];
  vireo::trajectory::CompactAnswer answer;
};

std::uint32_t address(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

}  // namespace

// Returns an answer the caller releases with tarsel_free_answer, or null when
// out of memory.
extern "C" EMSCRIPTEN_KEEPALIVE ModuleAnswer* tarsel_build_procedure(const char* recordsJson, std::size_t recordsLength,
                                                                     const char* optionsJson, std::size_t optionsLength) {
  try {
    auto* out = new ModuleAnswer{};
    try {
      out->answer = vireo::trajectory::buildProcedureCompact(std::string_view(recordsJson, recordsLength),
                                                             std::string_view(optionsJson, optionsLength));
    } catch (...) {
      delete out;
      return nullptr;
    }
    const auto& a = out->answer;
    out->view[0] = address(a.header.data());
    out->view[1] = static_cast<std::uint32_t>(a.header.size());
    out->view[2] = address(a.coordinates.data());
    out->view[3] = static_cast<std::uint32_t>(a.coordinates.size());
    return out;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

extern "C" EMSCRIPTEN_KEEPALIVE void tarsel_free_answer(ModuleAnswer* answer) { delete answer; }
