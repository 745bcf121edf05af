# libsodium for the WebAssembly build: the C files of Debian's source package
# (unpacked by scripts/libsodium-source.sh) compiled straight into a static
# library, minimal configuration, no threads. The native build links Debian's
# libsodium-dev of the same version instead.
set(VIREO_LIBSODIUM_SOURCE_DIR "${PROJECT_SOURCE_DIR}/build/libsodium/src"
    CACHE PATH "Unpacked libsodium source package (scripts/libsodium-source.sh)")
set(_sodium "${VIREO_LIBSODIUM_SOURCE_DIR}/src/libsodium")
if(NOT EXISTS "${_sodium}/include/sodium/version.h.in")
  message(FATAL_ERROR "No libsodium source in ${VIREO_LIBSODIUM_SOURCE_DIR}: run scripts/libsodium-source.sh")
endif()

# The library's own source list without the non-minimal parts, the x86
# assembly and the operating system's random source.
set(_sodium_sources
  crypto_aead/chacha20poly1305/sodium/aead_chacha20poly1305.c
  crypto_aead/xchacha20poly1305/sodium/aead_xchacha20poly1305.c
  crypto_auth/crypto_auth.c
  crypto_auth/hmacsha256/auth_hmacsha256.c
  crypto_auth/hmacsha512/auth_hmacsha512.c
  crypto_auth/hmacsha512256/auth_hmacsha512256.c
  crypto_box/crypto_box.c
  crypto_box/crypto_box_easy.c
  crypto_box/crypto_box_seal.c
  crypto_box/curve25519xsalsa20poly1305/box_curve25519xsalsa20poly1305.c
  crypto_core/ed25519/ref10/ed25519_ref10.c
  crypto_core/hchacha20/core_hchacha20.c
  crypto_core/hsalsa20/ref2/core_hsalsa20_ref2.c
  crypto_core/hsalsa20/core_hsalsa20.c
  crypto_core/salsa/ref/core_salsa_ref.c
  crypto_generichash/crypto_generichash.c
  crypto_generichash/blake2b/generichash_blake2.c
  crypto_generichash/blake2b/ref/blake2b-compress-ref.c
  crypto_generichash/blake2b/ref/blake2b-ref.c
  crypto_generichash/blake2b/ref/generichash_blake2b.c
  crypto_hash/crypto_hash.c
  crypto_hash/sha256/hash_sha256.c
  crypto_hash/sha256/cp/hash_sha256_cp.c
  crypto_hash/sha512/hash_sha512.c
  crypto_hash/sha512/cp/hash_sha512_cp.c
  crypto_kdf/blake2b/kdf_blake2b.c
  crypto_kdf/crypto_kdf.c
  crypto_kx/crypto_kx.c
  crypto_onetimeauth/crypto_onetimeauth.c
  crypto_onetimeauth/poly1305/onetimeauth_poly1305.c
  crypto_onetimeauth/poly1305/donna/poly1305_donna.c
  crypto_pwhash/argon2/argon2-core.c
  crypto_pwhash/argon2/argon2-encoding.c
  crypto_pwhash/argon2/argon2-fill-block-ref.c
  crypto_pwhash/argon2/argon2.c
  crypto_pwhash/argon2/blake2b-long.c
  crypto_pwhash/argon2/pwhash_argon2i.c
  crypto_pwhash/argon2/pwhash_argon2id.c
  crypto_pwhash/crypto_pwhash.c
  crypto_scalarmult/crypto_scalarmult.c
  crypto_scalarmult/curve25519/ref10/x25519_ref10.c
  crypto_scalarmult/curve25519/scalarmult_curve25519.c
  crypto_secretbox/crypto_secretbox.c
  crypto_secretbox/crypto_secretbox_easy.c
  crypto_secretbox/xsalsa20poly1305/secretbox_xsalsa20poly1305.c
  crypto_secretstream/xchacha20poly1305/secretstream_xchacha20poly1305.c
  crypto_shorthash/crypto_shorthash.c
  crypto_shorthash/siphash24/shorthash_siphash24.c
  crypto_shorthash/siphash24/ref/shorthash_siphash24_ref.c
  crypto_sign/crypto_sign.c
  crypto_sign/ed25519/sign_ed25519.c
  crypto_sign/ed25519/ref10/keypair.c
  crypto_sign/ed25519/ref10/open.c
  crypto_sign/ed25519/ref10/sign.c
  crypto_stream/chacha20/stream_chacha20.c
  crypto_stream/chacha20/ref/chacha20_ref.c
  crypto_stream/crypto_stream.c
  crypto_stream/salsa20/stream_salsa20.c
  crypto_stream/salsa20/ref/salsa20_ref.c
  crypto_stream/xsalsa20/stream_xsalsa20.c
  crypto_verify/sodium/verify.c
  randombytes/randombytes.c
  sodium/codecs.c
  sodium/core.c
  sodium/runtime.c
  sodium/utils.c
  sodium/version.c)
list(TRANSFORM _sodium_sources PREPEND "${_sodium}/")

# version.h as configure would write it for a minimal build.
file(STRINGS "${VIREO_LIBSODIUM_SOURCE_DIR}/configure.ac" _sodium_ac
     REGEX "^(AC_INIT\\(\\[libsodium\\],\\[|SODIUM_LIBRARY_VERSION_(MAJOR|MINOR)=)")
string(REGEX MATCH "AC_INIT\\(\\[libsodium\\],\\[([0-9.]+)\\]" _ "${_sodium_ac}")
set(VERSION "${CMAKE_MATCH_1}")
string(REGEX MATCH "SODIUM_LIBRARY_VERSION_MAJOR=([0-9]+)" _ "${_sodium_ac}")
set(SODIUM_LIBRARY_VERSION_MAJOR "${CMAKE_MATCH_1}")
string(REGEX MATCH "SODIUM_LIBRARY_VERSION_MINOR=([0-9]+)" _ "${_sodium_ac}")
set(SODIUM_LIBRARY_VERSION_MINOR "${CMAKE_MATCH_1}")
if(NOT VERSION OR NOT SODIUM_LIBRARY_VERSION_MAJOR OR NOT SODIUM_LIBRARY_VERSION_MINOR)
  message(FATAL_ERROR "Could not read libsodium's version from ${VIREO_LIBSODIUM_SOURCE_DIR}/configure.ac")
endif()
set(SODIUM_LIBRARY_MINIMAL_DEF "#define SODIUM_LIBRARY_MINIMAL 1")
# Written beside version.h.in in the unpacked tree (under build/), where
# sodium.h and export.h expect it.
configure_file("${_sodium}/include/sodium/version.h.in" "${_sodium}/include/sodium/version.h" @ONLY)
set(VIREO_LIBSODIUM_VERSION "${VERSION}")
unset(VERSION)

add_library(sodium STATIC ${_sodium_sources})
target_include_directories(sodium SYSTEM PUBLIC "${_sodium}/include")
target_include_directories(sodium PRIVATE "${_sodium}/include/sodium")
target_compile_definitions(sodium
  PUBLIC SODIUM_STATIC=1
  PRIVATE CONFIGURED=1 MINIMAL=1 NATIVE_LITTLE_ENDIAN=1 HAVE_EXPLICIT_BZERO=1 HAVE_ALLOCA_H=1
          HAVE_C_VARARRAYS=1 HAVE_POSIX_MEMALIGN=1 HAVE_SYS_MMAN_H=1)
# The cipher is 8-10x slower at -Oz; this library is built for speed.
target_compile_options(sodium PRIVATE -O3 -fno-strict-aliasing -fno-strict-overflow -w)
