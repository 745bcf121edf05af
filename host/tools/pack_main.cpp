// vireo_pack: packs a built web interface into an asset store file, and writes
// the assembler source that embeds that file into an executable.
//
//   vireo_pack [--quality N] SOURCE_DIR OUT_STORE OUT_ASM SYMBOL
//
// SYMBOL_begin and SYMBOL_end bound the embedded bytes.

#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "store_pack.hpp"

namespace {

void writeFile(const std::string& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string hexDigest(const std::vector<std::byte>& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

// The digest goes into the object itself so that a compiler cache never
// hands back an object embedding an older store.
std::string embedSource(const std::string& storePath, const std::string& symbol, const std::string& digest) {
  std::string s;
  s += "  .ident \"vireo asset store " + digest + "\"\n";
  s += "  .section .rodata." + symbol + ",\"a\"\n";
  s += "  .balign 16\n";
  s += "  .globl " + symbol + "_begin\n";
  s += symbol + "_begin:\n";
  s += "  .incbin \"" + storePath + "\"\n";
  s += "  .globl " + symbol + "_end\n";
  s += symbol + "_end:\n";
  s += "  .byte 0\n";
  s += "  .section .note.GNU-stack,\"\",@progbits\n";
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  int quality = 11;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quality") == 0 && i + 1 < argc) {
      quality = std::atoi(argv[++i]);
    } else {
      args.emplace_back(argv[i]);
    }
  }
  if (args.size() != 4 || quality < 0 || quality > 11) {
    std::fprintf(stderr, "usage: vireo_pack [--quality 0-11] SOURCE_DIR OUT_STORE OUT_ASM SYMBOL\n");
    return 2;
  }
  try {
    const auto files = vireo::store::collectDirectory(args[0]);
    const auto store = vireo::store::packStore(files, quality);
    writeFile(args[1], store.data(), store.size());
    const std::string asmSource = embedSource(args[1], args[3], hexDigest(store));
    writeFile(args[2], asmSource.data(), asmSource.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vireo_pack: %s\n", e.what());
    return 1;
  }
  return 0;
}
