/*
 * Saves a downloaded installer to disk and starts it as a separate process. installerFileName
 * derives a file name from the download address, writeInstaller creates a new temporary folder
 * with mkdtemp and writes the bytes there as an owner-only executable, and startDetached launches
 * the written path with posix_spawn in a new session.
 */
#include "installer_launch.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "error.hpp"

extern char** environ;

namespace vireo::updater {
namespace {

std::string systemError(const std::string& what, int error) { return what + ": " + std::strerror(error); }

}  // namespace

std::string installerFileName(std::string_view url, std::string_view fallback) {
  url = url.substr(0, url.find_first_of("?#"));
  if (auto slash = url.rfind('/'); slash != std::string_view::npos) url.remove_prefix(slash + 1);
  std::string name;
  for (char c : url) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '_' || c == '-';
    name += safe ? c : '_';
  }
  if (name.empty() || name.find_first_not_of('.') == std::string::npos) return std::string(fallback);
  return name;
}

std::filesystem::path writeInstaller(std::span<const std::uint8_t> bytes, const std::string& fileName) {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "vireo-update-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place and creates the folder with mode 0700, so pattern holds
  // the real folder path afterwards.
  if (!mkdtemp(pattern.data())) throw UpdaterError(systemError("could not create a temporary folder", errno));
  std::filesystem::path path = std::filesystem::path(pattern) / fileName;

  // O_EXCL refuses an existing file, mode 0700 makes the file executable by its owner only, and
  // O_CLOEXEC keeps the descriptor out of spawned processes.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
  if (fd < 0) throw UpdaterError(systemError("could not create " + path.string(), errno));
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      // A write interrupted by a signal is retried, and a short write continues from the offset in
      // written.
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throw UpdaterError(systemError("could not write " + path.string(), error));
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0)
    throw UpdaterError(systemError("could not write " + path.string(), errno));
  return path;
}

void startDetached(const std::filesystem::path& program, const std::vector<std::string>& args) {
  std::vector<std::string> storage;
  storage.push_back(program.string());
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts in a new session of its own, so it is not tied to this process's session.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  // argv[0] is used as a path, with no PATH search, and the child inherits the current
  // environment; it is never waited for. storage must stay alive until this call returns.
  const int error = posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (error != 0) throw UpdaterError(systemError("could not start the installer " + program.string(), error));
}

}  // namespace vireo::updater
