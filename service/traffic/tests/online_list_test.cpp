// The online list as clients get it over HTTP: one set of bytes per step, compressed forms that
// decode to the same bytes, and readers that are not held up while a new step is built.
#include <brotli/decode.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "http/server.hpp"
#include "traffic_routes.hpp"
#include "traffic_service.hpp"
#include "traffic_world_fixture.hpp"

namespace vireo::traffic {
namespace {

namespace fs = std::filesystem;

// Inflates a whole gzip stream in one call. Window bits 15+16 tell zlib to expect a gzip header
// and trailer rather than a zlib one.
std::string gunzip(const std::string& packed) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
  // The buffer holds twenty times the input plus 1024 bytes. One inflate with Z_FINISH must end
  // the stream inside it, or the Z_STREAM_END expectation fails.
  std::string out(packed.size() * 20 + 1024, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

// Same one-shot decode for brotli. size goes in as the buffer's capacity and comes back as the
// decoded length, which the resize keeps.
std::string unbrotli(const std::string& packed) {
  std::size_t size = packed.size() * 20 + 1024;
  std::string out(size, '\0');
  EXPECT_EQ(BrotliDecoderDecompress(packed.size(), reinterpret_cast<const std::uint8_t*>(packed.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())),
            BROTLI_DECODER_RESULT_SUCCESS);
  out.resize(size);
  return out;
}

constexpr std::int64_t kStart = 1797400800;  // a multiple of the step

// Runs a real HTTP server on a free loopback port over a 300-pilot service whose clock the tests
// set through now_. Each test gets its own directory for the SQLite file, removed only after the
// server thread has stopped.
class OnlineList : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vireo-online-list-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    TrafficService::Options options;
    options.pilots = 300;
    options.demoCid = 7;
    options.clock = [this] {
      // slowBuilder_ starts as a default thread id, which matches no running thread, so other
      // tests never block here.
      if (std::this_thread::get_id() == slowBuilder_ && ++slowBuilderCalls_ == 2)
        // The builder's second look at the clock is inside the build: hold it there until
        // another reader has been answered (bounded, so a reader that waits cannot hang us).
        readerDone_.wait_for(std::chrono::seconds(30));
      return now_.load();
    };
    service_ = std::make_unique<TrafficService>(testing::fixtureWorld(), options, dir_ / "traffic.sqlite");
    registerRoutes(routes_, *service_);
    server_ = std::make_unique<http::Server>(routes_, http::Limits{});
    port_ = server_->bind("127.0.0.1", 0);
    thread_ = std::thread([this] { server_->run(); });
  }
  void TearDown() override {
    server_->stop();
    thread_.join();
    fs::remove_all(dir_);
  }
  httplib::Result get(const std::string& acceptEncoding = "") {
    httplib::Client client("127.0.0.1", port_);
    // Decompression is off so the test sees the bytes as sent and decodes them itself.
    client.set_decompress(false);
    client.set_read_timeout(120, 0);
    httplib::Headers headers;
    if (!acceptEncoding.empty()) headers.emplace("Accept-Encoding", acceptEncoding);
    return client.Get("/Map/GetOnlineList", headers);
  }

  fs::path dir_;
  std::atomic<std::int64_t> now_{kStart + 2};
  std::atomic<std::thread::id> slowBuilder_;
  std::atomic<int> slowBuilderCalls_{0};
  std::shared_future<void> readerDone_;
  std::unique_ptr<TrafficService> service_;
  http::Router routes_;
  std::unique_ptr<http::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

TEST_F(OnlineList, EachEncodingCarriesTheSameListOfTheStep) {
  const auto plain = get();
  ASSERT_TRUE(plain);
  ASSERT_EQ(plain->status, 200);
  EXPECT_FALSE(plain->has_header("Content-Encoding"));
  const auto list = nlohmann::json::parse(plain->body);
  EXPECT_EQ(list["flights"].size(), 300u);
  // The simulation starts on the step boundary below the clock, so with now_ at kStart+2 the list
  // is stamped kStart.
  EXPECT_EQ(list["updated"], isoTime(kStart));

  struct Case {
    const char* accept;
    const char* coding;  // expected Content-Encoding, "" for none
  };
  // The route tries br before gzip, so accepting both gives br. q=0 rules a coding out, and with
  // none acceptable the plain bytes go out.
  for (const Case& c : {Case{"gzip, deflate, br", "br"}, Case{"gzip, deflate", "gzip"}, Case{"br;q=0, gzip", "gzip"},
                        Case{"identity", ""}, Case{"gzip;q=0", ""}}) {
    SCOPED_TRACE(c.accept);
    const auto res = get(c.accept);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Encoding"), c.coding);
    EXPECT_EQ(res->get_header_value("Vary"), "Accept-Encoding");
    const std::string coding = c.coding;
    const std::string body = coding == "br" ? unbrotli(res->body) : coding == "gzip" ? gunzip(res->body) : res->body;
    EXPECT_EQ(body, plain->body);
    if (!coding.empty()) {
      // Each compressed body must be under a third of the plain one.
      EXPECT_LT(res->body.size(), plain->body.size() / 3);
    }
  }
}

TEST_F(OnlineList, ANewStepGivesANewListAndTheSameStepTheSameOne) {
  const auto first = service_->onlineList();
  now_ += 2;  // still the same step
  // EXPECT_EQ compares the shared pointers here, so the same step must return the very same cached
  // reply.
  EXPECT_EQ(service_->onlineList(), first);

  // kStart+5 begins the next step, so the list is rebuilt from a simulation moved on by one step.
  now_ = kStart + 5;
  const auto next = service_->onlineList();
  EXPECT_EQ(next->step, first->step + 1);
  EXPECT_EQ(nlohmann::json::parse(*next->plain)["updated"], isoTime(kStart + 5));
  EXPECT_NE(*next->plain, *first->plain);  // the pilots moved
}

TEST_F(OnlineList, ReadersGetThePreviousStepWhileTheNextIsBuilt) {
  const auto first = service_->onlineList();
  now_ = kStart + 5;

  std::promise<void> readerDone;
  readerDone_ = readerDone.get_future().share();
  std::promise<void> builderStarted;
  // The builder's first clock read, in currentStep, finds the list stale and marks a build under
  // way. Its second read, in catchUp, blocks until the reader below is answered.
  auto builder = std::async(std::launch::async, [&] {
    slowBuilder_ = std::this_thread::get_id();
    builderStarted.set_value();
    return service_->onlineList();
  });
  builderStarted.get_future().wait();
  // Wait until the builder has claimed the build (its first clock reading is done).
  while (slowBuilderCalls_ < 2) std::this_thread::yield();

  // This request arrives while building_ is set, so it is answered at once with the previous
  // step's list.
  const auto res = get();
  // The builder is released only after the reply. A reader that waited for the build would instead
  // get the new list once the 30-second cap ran out.
  readerDone.set_value();
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, *first->plain);
  const auto built = builder.get();
  EXPECT_EQ(built->step, first->step + 1);
  EXPECT_EQ(service_->onlineList(), built);
}

}  // namespace
}  // namespace vireo::traffic
