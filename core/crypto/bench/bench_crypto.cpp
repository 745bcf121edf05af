/*
 * Benchmarks payload encryption and decryption at 1 KiB and 64 KiB with libsodium's random source
 * and one key pair shared by both benchmarks. Throughput is reported in plaintext bytes.
 */
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <string>

#include "vireo/crypto/payload_cipher.hpp"

namespace {

const vireo::crypto::RandomFill& sodiumRandom() {
  static const vireo::crypto::RandomFill fill = [](std::span<std::uint8_t> out) {
    randombytes_buf(out.data(), out.size());
  };
  return fill;
}

const vireo::crypto::KeyPair& keys() {
  static const vireo::crypto::KeyPair pair = [] {
    // libsodium must be initialised before randombytes_buf is used. The function-local static runs
    // this once, on first use, before any timed loop.
    if (sodium_init() < 0) std::abort();
    return vireo::crypto::generateKeyPair(sodiumRandom());
  }();
  return pair;
}

void BM_EncryptData(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)), 'a');
  for (auto _ : state) {
    benchmark::DoNotOptimize(vireo::crypto::encryptData(keys().publicKeyBase64, text, sodiumRandom()));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EncryptData)->Arg(1024)->Arg(64 * 1024);

void BM_DecryptData(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)), 'a');
  // Sealed once before the loop, so only decryption is timed.
  const std::string ciphertext = vireo::crypto::encryptData(keys().publicKeyBase64, text, sodiumRandom());
  for (auto _ : state) {
    benchmark::DoNotOptimize(vireo::crypto::decryptData(keys().privateKeyBase64, ciphertext));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecryptData)->Arg(1024)->Arg(64 * 1024);

}  // namespace

BENCHMARK_MAIN();
