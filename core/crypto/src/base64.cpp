#include "vireo/crypto/base64.hpp"

namespace vireo::crypto {
namespace {

// Branch-free mapping between 6-bit values and the alphabet, so that keys
// passing through here leave no trace in the cache or branch predictor.
// lessThan(a, b) is all ones when a < b and zero otherwise (a, b < 2^31).
constexpr unsigned lessThan(unsigned a, unsigned b) { return 0u - ((a - b) >> 31); }

char encodeSextet(unsigned x) {
  unsigned c = x + 'A';
  c += lessThan(25, x) & 6u;   // 'Z' + 1 .. 'a'
  c -= lessThan(51, x) & 75u;  // 'z' + 1 .. '0'
  c -= lessThan(61, x) & 15u;  // '9' + 1 .. '+'
  c += lessThan(62, x) & 3u;   // '+' + 1 .. '/'
  return static_cast<char>(c);
}

// The 6-bit value of c, or 0x100 (bit 8 set) when c is not in the alphabet.
unsigned decodeChar(unsigned char ch) {
  const unsigned c = ch;
  const auto inRange = [c](unsigned lo, unsigned hi) { return lessThan(c, hi + 1) & ~lessThan(c, lo); };
  unsigned value = 0x100;
  value ^= inRange('A', 'Z') & ((c - 'A') ^ 0x100);
  value ^= inRange('a', 'z') & ((c - 'a' + 26) ^ 0x100);
  value ^= inRange('0', '9') & ((c - '0' + 52) ^ 0x100);
  value ^= inRange('+', '+') & (62 ^ 0x100);
  value ^= inRange('/', '/') & (63 ^ 0x100);
  return value;
}

}  // namespace

std::string base64Encode(ByteView data) {
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    const unsigned triple = (static_cast<unsigned>(data[i]) << 16) |
                            (static_cast<unsigned>(data[i + 1]) << 8) | data[i + 2];
    out += encodeSextet(triple >> 18);
    out += encodeSextet((triple >> 12) & 63);
    out += encodeSextet((triple >> 6) & 63);
    out += encodeSextet(triple & 63);
  }
  const std::size_t rest = data.size() - i;
  if (rest > 0) {
    unsigned triple = static_cast<unsigned>(data[i]) << 16;
    if (rest == 2) triple |= static_cast<unsigned>(data[i + 1]) << 8;
    out += encodeSextet(triple >> 18);
    out += encodeSextet((triple >> 12) & 63);
    out += rest == 2 ? encodeSextet((triple >> 6) & 63) : '=';
    out += '=';
  }
  return out;
}

std::optional<Bytes> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;

  Bytes out;
  out.reserve(text.size() / 4 * 3);
  unsigned invalid = 0;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const std::size_t dataChars = last ? 4 - padding : 4;
    unsigned quad = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      const unsigned value = j < dataChars ? decodeChar(static_cast<unsigned char>(text[i + j])) : 0;
      invalid |= value >> 8;
      quad = (quad << 6) | (value & 63);
    }
    out.push_back(static_cast<std::uint8_t>(quad >> 16));
    if (dataChars > 2) out.push_back(static_cast<std::uint8_t>(quad >> 8));
    if (dataChars > 3) out.push_back(static_cast<std::uint8_t>(quad));
    // Bits beyond the last whole byte must be zero (one spelling per value).
    if (dataChars == 2) invalid |= quad & 0xffff;
    if (dataChars == 3) invalid |= quad & 0xff;
  }
  if (invalid != 0) {
    secureZero(out);
    return std::nullopt;
  }
  return out;
}

}  // namespace vireo::crypto
