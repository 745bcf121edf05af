// Byte helpers shared by the cipher primitives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vireo::crypto {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline ByteView asBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Overwrites secrets in a way the optimiser may not remove.
void secureZero(std::span<std::uint8_t> data);

template <class T>
  requires std::is_trivially_copyable_v<T>
void secureZeroObject(T& object) {
  secureZero({reinterpret_cast<std::uint8_t*>(&object), sizeof(T)});
}

// Equality whose running time depends only on the lengths.
bool constantTimeEqual(ByteView a, ByteView b);

}  // namespace vireo::crypto
