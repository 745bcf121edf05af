#include "vireo/crypto/base64.hpp"

#include <sodium.h>

namespace vireo::crypto {

// libsodium's codec runs in constant time for a given length and, with no
// characters to ignore, accepts only the canonical padded form.
std::string base64Encode(ByteView data) {
  const std::size_t size = sodium_base64_ENCODED_LEN(data.size(), sodium_base64_VARIANT_ORIGINAL);
  std::string out(size, '\0');  // size counts the terminating NUL
  sodium_bin2base64(out.data(), size, data.empty() ? nullptr : data.data(), data.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();
  return out;
}

std::optional<Bytes> base64Decode(std::string_view text) {
  if (text.empty()) return Bytes{};  // the decoder needs somewhere to write, even nothing
  Bytes out(text.size() / 4 * 3);
  std::size_t length = 0;
  if (text.size() % 4 != 0 ||
      sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    secureZero(out);
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

}  // namespace vireo::crypto
