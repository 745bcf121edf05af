/*
 * Helpers shared by the updater tests: a temp directory that removes itself, whole-file read and
 * write, and libsodium Base64 in the original variant. run spawns a program without a shell and
 * fails the test on a non-zero exit. generateKeyPair and signFile call the minisign program
 * through run and return key paths or Base64 signature text.
 */
#include "test_support.hpp"

#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <sodium.h>

// posix_spawnp takes the environment to pass on; environ supplies this process's own.
extern char** environ;

namespace vireo::updater::test {

TempDir::TempDir() {
  // mkdtemp replaces the trailing XXXXXX in place, so pattern then holds the created path.
  std::string pattern = (std::filesystem::temp_directory_path() / "vireo-updater-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed cleanup from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::filesystem::path& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

std::string base64(const std::string& bytes) {
  // The encoded length counts a terminating NUL, which is cut off below.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

std::string unbase64(const std::string& text) {
  // Decoded bytes are never more than the text's length, so text.size() is room enough.
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  // No ignore set is given, so newlines or spaces in the text make decoding fail.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    throw std::runtime_error("not Base64");
  out.resize(length);
  return out;
}

void run(const std::vector<std::string>& argv) {
  // A copy gives the argument vector non-const char pointers.
  std::vector<std::string> copy = argv;
  std::vector<char*> raw;
  for (auto& s : copy) raw.push_back(s.data());
  raw.push_back(nullptr);
  // The tools' chatter (minisign prints its key ids) stays out of the test output.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only stdout goes to /dev/null; stderr stays visible when a tool fails.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int error = posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // A failing ASSERT returns from run only. The test is marked failed, but the caller keeps going.
  ASSERT_EQ(error, 0) << "could not start " << argv[0] << ": " << std::strerror(error);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << argv[0] << " failed";
}

MinisignKeyPair generateKeyPair(const std::filesystem::path& dir, const std::string& name) {
  MinisignKeyPair pair{dir / (name + ".pub"), dir / (name + ".key")};
  // -W makes a secret key with no password, so signing needs no input.
  run({VIREO_MINISIGN_PROGRAM, "-G", "-W", "-p", pair.publicKeyFile.string(), "-s", pair.secretKeyFile.string()});
  return pair;
}

std::string signFile(const MinisignKeyPair& key, const std::filesystem::path& file, const std::string& trustedComment) {
  // The name includes the key's stem, e.g. installer.run.release.minisig, so different keys do not
  // overwrite each other's signatures.
  const std::filesystem::path sig = file.string() + "." + key.secretKeyFile.stem().string() + ".minisig";
  run({VIREO_MINISIGN_PROGRAM, "-S", "-s", key.secretKeyFile.string(), "-m", file.string(), "-x", sig.string(), "-t",
       trustedComment});
  return base64(readFile(sig));
}

}  // namespace vireo::updater::test
