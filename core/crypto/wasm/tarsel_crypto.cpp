// The WebAssembly side of the page's payload cipher. Randomness comes from
// the browser's cryptographic generator; nothing here throws.
#include <emscripten/emscripten.h>
#include <sodium.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "payload_public_key.hpp"
#include "vireo/crypto/payload_format.hpp"
#include "vireo/crypto/request_mac.hpp"

namespace {

// getRandomValues fills at most 65536 bytes per call.
EM_JS(void, fillFromBrowserRandom, (std::uint8_t * out, std::size_t length), {
  for (var offset = 0; offset < length; offset += 65536) {
    crypto.getRandomValues(HEAPU8.subarray(out + offset, out + Math.min(length, offset + 65536)));
  }
});

}  // namespace

// Encrypts `length` bytes of UTF-8 text to the built-in public key. Returns a
// NUL-terminated Base64 text the caller frees, or null on failure.
extern "C" EMSCRIPTEN_KEEPALIVE char* tarsel_encrypt(const std::uint8_t* text, std::size_t length) {
  using namespace vireo::crypto;
  const std::optional<X25519Key> recipient = parsePayloadKey(kPayloadPublicKeyBase64);
  if (!recipient) return nullptr;
  X25519Key ikmE{};
  fillFromBrowserRandom(ikmE.data(), ikmE.size());
  const std::optional<std::string> sealed = sealPayload(*recipient, ByteView(text, length), ikmE);
  secureZero(ikmE);
  if (!sealed) return nullptr;
  char* out = static_cast<char*>(std::malloc(sealed->size() + 1));
  if (out != nullptr) std::memcpy(out, sealed->c_str(), sealed->size() + 1);
  return out;
}

// The version of the libsodium linked in, for checks of the build.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tarsel_sodium_version() { return sodium_version_string(); }

// The sign-in request's certificate and MAC: seals the certificate text to the built-in
// public key and returns "<sealed certificate Base64>\n<MAC hex>", the MAC taken over the
// sealed key, offset and certificate under a secret exported from the certificate's context.
// The caller frees the text; null on failure.
extern "C" EMSCRIPTEN_KEEPALIVE char* tarsel_seal_sign_in(const std::uint8_t* certificate, std::size_t certificateLength,
                                                          const char* sealedKey, const char* sealedOffset) {
  using namespace vireo::crypto;
  const std::optional<X25519Key> recipient = parsePayloadKey(kPayloadPublicKeyBase64);
  if (!recipient) return nullptr;
  X25519Key ikmE{};
  fillFromBrowserRandom(ikmE.data(), ikmE.size());
  std::optional<SealedWithSecret> sealed =
      sealPayloadWithSecret(*recipient, ByteView(certificate, certificateLength), ikmE, kSignInMacContext);
  secureZero(ikmE);
  if (!sealed) return nullptr;
  const std::string text =
      sealed->sealedBase64 + "\n" + requestMacHex(sealed->secret, {sealedKey, sealedOffset, sealed->sealedBase64});
  secureZero(sealed->secret);
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out != nullptr) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}
