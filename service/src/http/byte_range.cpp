/*
 * Turns a Range header into one byte range within a body of known size. Only a single
 * "bytes=first-last", "bytes=first-" or "bytes=-N" spec is honoured; any malformed or multi-range
 * header falls back to the whole body. A start at or past the end, a zero suffix, or an empty body
 * makes the range unsatisfiable.
 */
#include "http/byte_range.hpp"

#include <charconv>
#include <optional>

namespace vireo::http {

namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<std::size_t> number(std::string_view text) {
  std::size_t value = 0;
  if (text.empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Only bare digits parse, with no sign or spaces. Overflow also gives nullopt.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

RangeChoice chooseRange(std::string_view header, std::size_t size) {
  header = trim(header);
  constexpr std::string_view unit = "bytes=";
  if (!header.starts_with(unit)) return WholeBody{};
  const std::string_view spec = trim(header.substr(unit.size()));
  // Several ranges would multiply the reply; they get the plain body instead.
  if (spec.find(',') != std::string_view::npos) return WholeBody{};
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos) return WholeBody{};
  const std::string_view first = trim(spec.substr(0, dash));
  const std::string_view last = trim(spec.substr(dash + 1));

  if (first.empty()) {  // the final N bytes
    const auto suffix = number(last);
    if (!suffix) return WholeBody{};
    if (*suffix == 0 || size == 0) return Unsatisfiable{};
    // A suffix longer than the body is clamped: "-500" on 200 bytes gives offset 0 and length 200.
    const std::size_t length = std::min(*suffix, size);
    return ByteRange{size - length, length};
  }
  const auto start = number(first);
  if (!start) return WholeBody{};
  // When size is 0, any start fails the check at the return below before end is used.
  std::size_t end = size == 0 ? 0 : size - 1;
  if (!last.empty()) {
    const auto stated = number(last);
    // A reversed range such as "5-3" is treated as malformed, so it gets the whole body rather
    // than a 416.
    if (!stated || *stated < *start) return WholeBody{};
    // "bytes=100-999" on a 200-byte body gives end 199, so offset 100 and length 100.
    end = std::min(*stated, end);
  }
  if (*start >= size) return Unsatisfiable{};
  return ByteRange{*start, end - *start + 1};
}

}  // namespace vireo::http
