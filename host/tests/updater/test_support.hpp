#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vireo::updater::test {

// A private temporary folder, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& contents);
std::string base64(const std::string& bytes);
std::string unbase64(const std::string& text);

// Runs argv without a shell; fails the current test on a non-zero status.
void run(const std::vector<std::string>& argv);

// A minisign key pair made by the real minisign program.
struct MinisignKeyPair {
  std::filesystem::path publicKeyFile;
  std::filesystem::path secretKeyFile;
  std::string publicKeySetting() const { return base64(readFile(publicKeyFile)); }
};
MinisignKeyPair generateKeyPair(const std::filesystem::path& dir, const std::string& name);

// Signs `file` with minisign and returns the signature file, Base64-encoded
// (the manifest's `signature` field).
std::string signFile(const MinisignKeyPair& key, const std::filesystem::path& file, const std::string& trustedComment);

}  // namespace vireo::updater::test
