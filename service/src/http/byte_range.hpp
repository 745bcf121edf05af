// The Range request header, of which one byte range is honoured.
#pragma once

#include <cstddef>
#include <string_view>
#include <variant>

namespace vireo::http {

struct ByteRange {
  std::size_t offset = 0;
  std::size_t length = 0;
};
// The whole body is sent: no usable Range header, or more than one range.
struct WholeBody {};
// A single range that lies wholly past the end: 416.
struct Unsatisfiable {};

using RangeChoice = std::variant<WholeBody, ByteRange, Unsatisfiable>;

// What to send of a body of `size` bytes for this Range header value.
RangeChoice chooseRange(std::string_view header, std::size_t size);

}  // namespace vireo::http
