// Reads a private key file (argv[1]) and one Base64 ciphertext per line on
// standard input; writes each plaintext as hexadecimal, or "-" when it does
// not open.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "vireo/crypto/payload_cipher.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vireo_crypto_open PRIVATE_KEY_FILE < ciphertexts\n";
    return 2;
  }
  std::ifstream keyFile(argv[1]);
  std::stringstream key;
  key << keyFile.rdbuf();
  if (!keyFile) {
    std::cerr << "vireo_crypto_open: cannot read " << argv[1] << "\n";
    return 2;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::string line; std::getline(std::cin, line);) {
    const std::optional<std::string> plaintext = vireo::crypto::decryptData(key.str(), line);
    if (!plaintext) {
      std::cout << "-\n";
      continue;
    }
    for (const char c : *plaintext) {
      const auto b = static_cast<unsigned char>(c);
      std::cout << kHex[b >> 4] << kHex[b & 15];
    }
    std::cout << "\n";
  }
  return 0;
}
