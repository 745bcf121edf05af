// Update check plus download and signature verification of a 20 MB installer
// over loopback HTTP, and the verification alone. The server runs in a child
// process, so the reported peak memory (maxrss_MiB) is the updater's side only.
#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include "test_support.hpp"
#include "updater.hpp"

namespace {

using namespace vireo::updater;

// 20 << 20 is 20971520 bytes; the dd call below writes it as kInstallerBytes >> 20 = 20 blocks of
// 1 MiB.
constexpr std::size_t kInstallerBytes = 20u << 20;

// Holds the temp folder, key pair and installer signature, plus the child process that serves
// them. It is built once through release() and destroyed at static destruction, which also stops
// the child.
struct Release {
  test::TempDir dir;
  std::string signature;
  test::MinisignKeyPair key;
  pid_t server = -1;
  int port = 0;

  Release() {
    // Made by another process, so this one never holds the bytes outside the updater.
    test::run({"dd", "if=/dev/urandom", "of=" + (dir.path() / "vireo.run").string(), "bs=1048576",
               "count=" + std::to_string(kInstallerBytes >> 20), "status=none"});
    key = test::generateKeyPair(dir.path(), "release");
    signature = test::signFile(key, dir.path() / "vireo.run", "timestamp:0\tversion:1.7.3");

    // The pipe carries the port the child bound back to the parent, whose read blocks until the
    // child has bound, so settings() never sees port 0.
    int ports[2];
    if (pipe(ports) != 0) std::abort();
    // The child reads the 20 MB file itself, so the parent's peak memory only counts what the
    // updater downloads.
    server = fork();
    if (server == 0) {
      httplib::Server http;
      http.set_tcp_nodelay(true);  // no delayed-ACK stalls between header and body writes
      // The manifest URL needs the bound port, so the manifest is built only after binding.
      const int p = http.bind_to_any_port("127.0.0.1");
      const std::string installer = test::readFile(dir.path() / "vireo.run");
      const std::string manifest =
          nlohmann::json{{"version", "1.7.3"},
                         {"platforms",
                          {{"linux-x86_64",
                            {{"url", "http://127.0.0.1:" + std::to_string(p) + "/vireo.run"}, {"signature", signature}}}}}}
              .dump();
      // The handlers capture manifest and installer by reference; both stay alive because
      // listen_after_bind blocks until the child is killed.
      http.Get("/latest.json", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(manifest, "application/json");
      });
      http.Get("/vireo.run", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(installer, "application/octet-stream");
      });
      if (write(ports[1], &p, sizeof p) != sizeof p) _exit(1);
      http.listen_after_bind();
      // _exit skips static destructors in the child, which holds its own copy of the half-built
      // Release.
      _exit(0);
    }
    if (read(ports[0], &port, sizeof port) != sizeof port) std::abort();
    close(ports[0]);
    close(ports[1]);
  }
  ~Release() {
    // SIGTERM ends the child; waitpid reaps it so no zombie is left behind.
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
  }
  UpdaterSettings settings() const {
    UpdaterSettings s;
    s.endpoint = "http://127.0.0.1:" + std::to_string(port) + "/latest.json";
    s.publicKey = key.publicKeySetting();
    s.currentVersion = "1.7.2";
    return s;
  }
};

Release& release() {
  static Release r;
  return r;
}

// On Linux ru_maxrss is in KiB, so dividing by 1024 gives MiB, for this process only.
double maxRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_CheckDownloadVerify20MB(benchmark::State& state) {
  Updater updater(release().settings());
  // The baseline is taken after the Updater exists, so rss_growth_MiB covers only what the
  // check/download loop adds to the peak.
  const double before = maxRssMiB();
  for (auto _ : state) {
    // found is dereferenced unchecked; this relies on the served 1.7.3 outranking the configured
    // 1.7.2.
    const auto found = updater.check();
    benchmark::DoNotOptimize(updater.downloadVerified(*found, nullptr));
  }
  state.counters["maxrss_MiB"] = maxRssMiB();
  state.counters["rss_growth_MiB"] = maxRssMiB() - before;
  // One full installer per iteration, e.g. 50 iterations report 50 × 20971520 bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kInstallerBytes));
}
BENCHMARK(BM_CheckDownloadVerify20MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Verify20MB(benchmark::State& state) {
  Updater updater(release().settings());
  // The file is read once outside the loop, so only verifyInstaller is timed.
  const std::string bytes = test::readFile(release().dir.path() / "vireo.run");
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  for (auto _ : state) updater.verifyInstaller(data, release().signature, "1.7.3");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Verify20MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // fork copies only the calling thread, so the server is started while this is the only thread.
  release();  // start the server before any benchmark thread exists
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
