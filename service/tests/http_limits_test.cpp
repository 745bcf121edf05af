// The HTTP layer under abuse: what one client may make the service hold, and
// that others are still answered meanwhile.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "http/byte_range.hpp"
#include "http/worker_pool.hpp"
#include "service_fixture.hpp"

namespace vireo::service::testing {
namespace {

using nlohmann::json;

// A bare TCP connection for requests no well-behaved client would send.
class RawConnection {
 public:
  // The socket is created in the initializer. A failed connect is only recorded in connected_, and
  // each test asserts on it before using the connection.
  explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // Loopback only, because the fixture's service is reached on 127.0.0.1.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Bounds every read: a service that never answers fails the test instead of hanging it.
    timeval timeout{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // connect runs after the receive timeout is set, so every later recv on this socket is bounded
    // to 10 s.
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  // The descriptor is closed even when connect failed. Copying is deleted so that exactly one
  // object closes it.
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }

  // Sends what it can; the service may close its side early, which is not an error here.
  void send(std::string_view data) {
    while (!data.empty()) {
      // MSG_NOSIGNAL turns a write to a connection the service already closed into an error return
      // instead of SIGPIPE, which would end the whole test process. Any n <= 0 simply stops
      // sending.
      const auto n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Everything until the service closes the connection (or the read bound passes).
  std::string readToEnd() {
    std::string text;
    char buffer[16384];
    for (;;) {
      const auto n = ::recv(fd_, buffer, sizeof buffer, 0);
      // n == 0 is the service's orderly close. n < 0 covers a reset and the 10 s timeout. Either
      // way the text gathered so far is returned.
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }

  // True when the service closed the connection before the read bound.
  bool closedByService() {
    char byte;
    const auto n = ::recv(fd_, &byte, 1, 0);
    // The one-byte recv waits for data, a close or the 10 s timeout. FIN gives 0 and RST gives
    // ECONNRESET, and both count as closed. A timeout fails with a different errno, and any
    // arriving byte returns 1, so both of those give false.
    return n == 0 || (n < 0 && errno == ECONNRESET);
  }

 private:
  int fd_;
  bool connected_ = false;
};

// status stays 0 when the text does not begin with "HTTP/1.1 ", which lets a missing or garbled
// reply fail the status comparison.
struct RawReply {
  int status = 0;
  std::string head;
  json body;
};

RawReply parseRaw(const std::string& text) {
  RawReply reply;
  // rfind with position 0 is a prefix test.
  if (text.rfind("HTTP/1.1 ", 0) != 0) return reply;
  // Characters 9 to 11 hold the code: for "HTTP/1.1 431 Request Header Fields Too Large",
  // substr(9, 3) is "431".
  reply.status = std::stoi(text.substr(9, 3));
  const auto end = text.find("\r\n\r\n");
  // The head stops before the blank line. When there is no blank line, find returns npos and the
  // head is the whole text while the body stays null.
  reply.head = text.substr(0, end);
  // With exceptions disabled, a body that is not JSON parses to a discarded value that is not an
  // object, so isErrorEnvelope returns false instead of throwing.
  if (end != std::string::npos) reply.body = json::parse(text.substr(end + 4), nullptr, false);
  return reply;
}

// An error reply is an object whose "code" equals the given code, whose "message" is a non-empty
// string, and whose "data" is present and null.
bool isErrorEnvelope(const json& body, int code) {
  return body.is_object() && body.value("code", -1) == code && body.contains("message") &&
         body["message"].is_string() && !body["message"].get<std::string>().empty() && body.contains("data") &&
         body["data"].is_null();
}

// All tests in this suite share one service. It is stopped before its settings change and started
// again after, the order every settings change in these tests follows.
class HttpLimits : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    service = new TestService();
    service->stop();
    // The 1500 ms header timeout is what lets SlowHeadersHoldNobodyElseAndAreDropped see its
    // connections closed well inside each one's 10 s read bound.
    service->settings.headerTimeoutMs = 1500;
    // KeepAliveEndsAfterTheAllowedNumberOfRequests counts on exactly two requests per connection.
    service->settings.maxRequestsPerConnection = 2;
    service->start();
  }
  static void TearDownTestSuite() {
    delete service;
    service = nullptr;
  }
  static TestService* service;
};
TestService* HttpLimits::service = nullptr;

TEST_F(HttpLimits, AbusiveRequestsAreRefusedWithAnEnvelope) {
  std::string manyHeaders = "GET /vireo-api/info/airac HTTP/1.1\r\nHost: t\r\n";
  for (int i = 0; i < 500; ++i) manyHeaders += "X-Filler-" + std::to_string(i) + ": 1\r\n";
  manyHeaders += "\r\n";

  std::string chunked = "POST /vireo-api/user/history/add HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string chunk(64 * 1024, 'x');
  // Each chunk is 65536 bytes, which is 10000 in hex, the chunk-size line. Chunks are appended
  // while sent <= maxBodyBytes, so the total exceeds the limit by up to one chunk: with a
  // 100000-byte limit, chunks go in at sent = 0 and 65536, giving 131072 bytes.
  for (std::size_t sent = 0; sent <= service->settings.maxBodyBytes; sent += chunk.size()) chunked += "10000\r\n" + chunk + "\r\n";
  // The zero-size chunk ends the chunked body, so the request is complete apart from its size.
  chunked += "0\r\n\r\n";

  const struct {
    const char* name;
    std::string request;
    int status;
  } cases[] = {
      {"too many headers", manyHeaders, 431},
      {"oversized header line", "GET / HTTP/1.1\r\nHost: t\r\nX-Long: " + std::string(20000, 'a') + "\r\n\r\n", 431},
      {"header larger than the whole allowance",
       "GET / HTTP/1.1\r\nHost: t\r\n" + [] {
         std::string lines;
         // Sixty lines of a little over 1000 bytes each, roughly 60 KB together, with every line
         // far shorter than the 20000-byte line of the previous row.
         for (int i = 0; i < 60; ++i) lines += "X-Part-" + std::to_string(i) + ": " + std::string(1000, 'b') + "\r\n";
         return lines;
       }() + "\r\n",
       431},
      {"request address too long", "GET /" + std::string(10000, 'p') + " HTTP/1.1\r\nHost: t\r\n\r\n", 414},
      {"declared body over the limit",
       "POST /vireo-api/user/history/add HTTP/1.1\r\nHost: t\r\nContent-Length: 99999999\r\n\r\n", 413},
      {"chunked body over the limit", chunked, 413},
      {"malformed request line", "GET\t/ nonsense\r\n\r\n", 400},
  };
  // Each row uses a fresh connection. readToEnd returns when the service closes after its error
  // reply, or after the 10 s bound with whatever arrived.
  for (const auto& c : cases) {
    RawConnection connection(service->port);
    ASSERT_TRUE(connection.connected());
    connection.send(c.request);
    const RawReply reply = parseRaw(connection.readToEnd());
    EXPECT_EQ(reply.status, c.status) << c.name << "\n" << reply.head;
    EXPECT_TRUE(isErrorEnvelope(reply.body, c.status)) << c.name << ": " << reply.body.dump();
  }
}

TEST_F(HttpLimits, OnlyOneByteRangeIsHonoured) {
  const std::string asset = "console.log(1)";  // the fixture's assets/app.js
  std::string manyRanges;
  // Cycles through single-byte ranges 0-0 up to 9-9, 800 of them in all, so the header is one long
  // range list.
  for (int i = 0; i < 800; ++i) {
    const std::string at = std::to_string(i % 10);
    // A comma goes before every range except the first.
    manyRanges += i ? "," : "";
    manyRanges += at + "-" + at;
  }
  const struct {
    std::string range;
    int status;
    std::string body;
    const char* contentRange;
  } cases[] = {
      {"bytes=0-6", 206, "console", "bytes 0-6/14"},
      {"bytes=8-", 206, "log(1)", "bytes 8-13/14"},
      {"bytes=-3", 206, "(1)", "bytes 11-13/14"},
      {"bytes=8-1000", 206, "log(1)", "bytes 8-13/14"},
      {"bytes=" + manyRanges, 200, asset, ""},
      {"bytes=0-1,3-4", 200, asset, ""},
      {"pages=1", 200, asset, ""},
      {"bytes=14-", 416, "", "bytes */14"},
  };
  httplib::Client client("127.0.0.1", service->port);
  for (const auto& c : cases) {
    // Asking for the identity coding keeps the response body identical to the file's bytes that
    // the expected slices are cut from.
    const auto res = client.Get("/assets/app.js", {{"Range", c.range}, {"Accept-Encoding", "identity"}});
    ASSERT_TRUE(res) << c.range;
    EXPECT_EQ(res->status, c.status) << c.range;
    // get_header_value yields an empty string for an absent header, which matches the rows that
    // expect no Content-Range.
    EXPECT_EQ(res->get_header_value("Content-Range"), c.contentRange) << c.range;
    // A 416 carries an error envelope instead of file bytes, so its body is checked as JSON.
    if (c.status == 416) EXPECT_TRUE(isErrorEnvelope(json::parse(res->body, nullptr, false), 416)) << res->body;
    else EXPECT_EQ(res->body, c.body) << c.range;
  }
}

TEST_F(HttpLimits, SlowHeadersHoldNobodyElseAndAreDropped) {
  // More stalled clients than a thread-per-connection server had threads.
  std::vector<std::unique_ptr<RawConnection>> slow;
  // Each connection sends a request line and an unfinished header and never the blank line, so the
  // service holds 80 incomplete requests.
  for (int i = 0; i < 80; ++i) {
    slow.push_back(std::make_unique<RawConnection>(service->port));
    ASSERT_TRUE(slow.back()->connected());
    slow.back()->send("GET /vireo-api/info/airac HTTP/1.1\r\nHost: t\r\nX-Slow: ");
  }
  // A liveness bound, not a benchmark: a stalled server would not answer at all.
  auto client = service->client();
  // One second each for connecting and reading, far below the header timeout, so only prompt
  // service of other clients passes.
  client.set_connection_timeout(1, 0);
  client.set_read_timeout(1, 0);
  const auto res = client.Get("/assets/app.js");
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 200);

  // Past the header timeout the service closes each of them.
  for (auto& connection : slow) EXPECT_TRUE(connection->closedByService());
}

TEST_F(HttpLimits, KeepAliveEndsAfterTheAllowedNumberOfRequests) {
  RawConnection connection(service->port);
  ASSERT_TRUE(connection.connected());
  const std::string request = "GET /assets/app.js HTTP/1.1\r\nHost: t\r\n\r\n";
  // Three requests are pipelined in one send. With two allowed per connection, only two replies
  // come back, and the service then closes, which ends readToEnd.
  connection.send(request + request + request);
  const std::string text = connection.readToEnd();
  std::size_t replies = 0;
  // Counts occurrences of the status line, restarting each search one character past the last
  // match.
  for (auto at = text.find("HTTP/1.1 200"); at != std::string::npos; at = text.find("HTTP/1.1 200", at + 1)) ++replies;
  EXPECT_EQ(replies, 2u) << text;
  EXPECT_NE(text.find("Connection: close"), std::string::npos) << text;
}

TEST_F(HttpLimits, UpdateFilesAreSentWholeFromDisk) {
  // 3 << 20 is 3145728 bytes. The byte value (i * 131) >> 7, kept to its low 8 bits, changes along
  // the file (i = 1 gives 1, i = 128 gives 131), so a misplaced or repeated block would fail the
  // comparison.
  std::string installer(3 << 20, '\0');
  for (std::size_t i = 0; i < installer.size(); ++i) installer[i] = static_cast<char>((i * 131) >> 7);
  // Binary mode writes the bytes unchanged, including the zero at offset 0.
  std::ofstream(service->settings.updateDir / "vireo-1.7.3.run", std::ios::binary) << installer;
  httplib::Client client("127.0.0.1", service->port);
  const auto got = client.Get("/efb/vireo-update/vireo-1.7.3.run");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->get_header_value("Cache-Control"), "no-cache");
  // Comparing inside EXPECT_TRUE prints only the received size on failure instead of two 3 MiB
  // strings.
  EXPECT_TRUE(got->body == installer) << got->body.size() << " bytes";
  const auto head = client.Head("/efb/vireo-update/vireo-1.7.3.run");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  // HEAD reports the full length in Content-Length while sending no body.
  EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(installer.size()));
  EXPECT_TRUE(head->body.empty());
}

// A separate service with its own settings, so lowering the connection cap does not touch the
// shared suite.
TEST(HttpConnectionCap, ConnectionsPastTheCapAreRefusedWithRetryAfter) {
  TestService service;
  service.stop();
  service.settings.maxConnections = 3;
  service.start();
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<RawConnection>(service.port));
    ASSERT_TRUE(held.back()->connected());
  }
  // The TCP connect succeeds even past the cap. The refusal arrives as a 503 reply, after which
  // the service closes, and that close ends readToEnd.
  RawConnection extra(service.port);
  ASSERT_TRUE(extra.connected());
  const RawReply reply = parseRaw(extra.readToEnd());
  EXPECT_EQ(reply.status, 503) << reply.head;
  EXPECT_NE(reply.head.find("Retry-After: "), std::string::npos) << reply.head;
  EXPECT_TRUE(isErrorEnvelope(reply.body, 503)) << reply.body.dump();

  // A held connection is still served.
  held.front()->send("GET /assets/app.js HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(parseRaw(held.front()->readToEnd()).status, 200);
}

TEST(HttpWorkerPool, AFullQueueRefusesSignInsAtOnceWithRetryAfter) {
  TestService service;
  service.stop();
  service.settings.workerThreads = 1;
  // One worker and a queue of zero: any sign-in arriving while the worker is busy has nowhere to
  // wait.
  service.settings.workerQueue = 0;
  service.start();
  // Each password check takes a worker for a while; with one worker and no queue,
  // sign-ins that arrive meanwhile are refused instead of waiting.
  constexpr int kClients = 6;
  // The latch releases all six threads together so their requests overlap as much as possible.
  std::latch ready(kClients);
  std::vector<std::future<Reply>> replies;
  for (int i = 0; i < kClients; ++i) {
    // Bodies are built before the threads start, each with its own timestamp, so the threads only
    // send.
    const std::string body = service.preAuthBody(TestService::kDemoUser, TestService::kDemoPassword, service.nowMs()).dump();
    // service and ready are captured by reference and outlive every future, because each future is
    // drained with get() below before the test returns.
    replies.push_back(std::async(std::launch::async, [&service, &ready, body] {
      ready.arrive_and_wait();
      return service.post("/auth/login/pre-auth", body);
    }));
  }
  int refused = 0, signedIn = 0;
  for (auto& future : replies) {
    const Reply reply = future.get();
    if (reply.status == 503) {
      ++refused;
      EXPECT_TRUE(reply.headers.count("Retry-After")) << reply.body.dump();
      EXPECT_TRUE(isErrorEnvelope(reply.body, 503)) << reply.body.dump();
    } else {
      EXPECT_EQ(reply.status, 200) << reply.body.dump();
      ++signedIn;
    }
  }
  // Only "at least one" of each is checked, since thread timing decides how many requests actually
  // overlap.
  EXPECT_GE(signedIn, 1);
  EXPECT_GE(refused, 1);
}

TEST(WorkerPool, RefusesOnceEveryThreadIsBusyAndTheQueueIsFull) {
  // Both sizes are 1: one job can run and one can wait.
  http::WorkerPool pool(1, 1);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::latch started(1);
  // finished counts down once for each of the two accepted jobs.
  std::latch finished(2);
  // The first job signals that it has started, then blocks until released.
  ASSERT_TRUE(pool.trySubmit([&] {
    started.count_down();
    released.wait();
    finished.count_down();
  }));
  // Waiting here makes sure the worker has taken the first job before the next submit. Otherwise
  // the first job could still hold the queue slot and the second submit would be refused.
  started.wait();
  EXPECT_TRUE(pool.trySubmit([&] { finished.count_down(); }));  // waits in the queue
  EXPECT_FALSE(pool.trySubmit([] {}));                           // no room left
  // Unblocks the first job. finished.wait then makes sure both jobs ran before the pool is
  // stopped.
  release.set_value();
  finished.wait();
  pool.stop();
  // Once stopped, the pool refuses new work.
  EXPECT_FALSE(pool.trySubmit([] {}));
}

TEST(ByteRanges, AWholeRangeListIsNotHonoured) {
  const struct {
    const char* header;
    std::size_t size;
    // kind matches the variant's index: 0 for the whole body, 1 for an http::ByteRange, 2 for
    // unsatisfiable.
    int kind;  // 0 whole body, 1 range, 2 unsatisfiable
    std::size_t offset, length;
  } cases[] = {
      {"bytes=0-0", 10, 1, 0, 1},          {"bytes=9-", 10, 1, 9, 1},   {"bytes=-20", 10, 1, 0, 10},
      {"bytes=5-2", 10, 0, 0, 0},          {"bytes=a-b", 10, 0, 0, 0},  {"bytes=0-1,4-5", 10, 0, 0, 0},
      {"bytes=10-", 10, 2, 0, 0},          {"bytes=-0", 10, 2, 0, 0},   {"items=0-1", 10, 0, 0, 0},
      {"bytes=0-", 0, 2, 0, 0},            {" bytes = 2 - 3 ", 10, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const auto choice = http::chooseRange(c.header, c.size);
    // -20 on 10 bytes clamps to all 10 from offset 0. A reversed or unparsable range, a range
    // list, another unit, or added spaces all fall back to the whole body. -0, a start at the
    // size, and any range on an empty body are unsatisfiable.
    EXPECT_EQ(static_cast<int>(choice.index()), c.kind) << c.header;
    if (const auto* range = std::get_if<http::ByteRange>(&choice)) {
      EXPECT_EQ(range->offset, c.offset) << c.header;
      EXPECT_EQ(range->length, c.length) << c.header;
    }
  }
}

}  // namespace
}  // namespace vireo::service::testing

namespace vireo::service::testing {
namespace {

// Each test gets its own service as a member, so throttling counts never carry over between tests.
class SignInThrottling : public ::testing::Test {
 protected:
  void SetUp() override {
    service.stop();
    // Two failures lock an account and five lock an address. The address limit is set above the
    // account limit so the first test trips only the account rule.
    service.settings.loginAccountFailures = 2;
    service.settings.loginAddressFailures = 5;
    // Long against the real time a sign-in takes, so the waits below are not used up meanwhile.
    service.settings.loginBackoffMs = 60'000;
    service.start();
  }
  Reply attempt(const std::string& user, const std::string& password) {
    return service.post("/auth/login/pre-auth", service.preAuthBody(user, password, service.nowMs()).dump());
  }
  // Instead of waiting out a back-off, the service's clock moves on.
  void advance(std::int64_t ms) { service.clockOffsetMs += ms; }

  TestService service;
};

TEST_F(SignInThrottling, FailuresBackOffExponentiallyAndASuccessResetsTheAccount) {
  service.addUser("pilot", "right password");
  // Two failures reach loginAccountFailures = 2.
  EXPECT_EQ(attempt("pilot", "wrong 1").status, 401);
  EXPECT_EQ(attempt("pilot", "wrong 2").status, 401);

  // Even the right password waits now, and is not checked.
  const Reply throttled = attempt("pilot", "right password");
  ASSERT_EQ(throttled.status, 429) << throttled.body.dump();
  // retry_after is in seconds. With a 60000 ms first back-off it must fall in 1 to 60, and the
  // same number appears in the message and the Retry-After header.
  const int wait = throttled.body["data"].value("retry_after", 0);
  EXPECT_GT(wait, 0);
  EXPECT_LE(wait, 60);
  EXPECT_EQ(throttled.body.value("message", ""), "Too many attempts, try again in " + std::to_string(wait) + " s");
  ASSERT_TRUE(throttled.headers.count("Retry-After"));
  EXPECT_EQ(throttled.headers.find("Retry-After")->second, std::to_string(wait));

  // Each further failure doubles the wait.
  advance(60'000);
  EXPECT_EQ(attempt("pilot", "wrong 3").status, 401);
  const Reply longer = attempt("pilot", "right password");
  EXPECT_EQ(longer.status, 429);
  EXPECT_GT(longer.body["data"].value("retry_after", 0), 60);
  EXPECT_LE(longer.body["data"].value("retry_after", 0), 120);

  // Moving past the doubled wait lets the correct password through, and that success clears the
  // account's count.
  advance(120'000);
  EXPECT_EQ(attempt("pilot", "right password").status, 200);
  // The success cleared the count: one more failure is not throttled.
  EXPECT_EQ(attempt("pilot", "wrong 4").status, 401);
  EXPECT_EQ(attempt("pilot", "right password").status, 200);
}

TEST_F(SignInThrottling, OneAddressGuessingAcrossAccountsIsThrottledUnknownNamesToo) {
  // Five failures from one loopback address under five names that do not exist. No single name
  // gets past one failure, so only the per-address count reaches its limit of five.
  for (const char* name : {"nobody-1", "nobody-2", "nobody-3", "nobody-4", "nobody-5"}) {
    EXPECT_EQ(attempt(name, "guess").status, 401) << name;
  }
  // The address limit refuses even an existing account with the right password.
  const Reply throttled = attempt(TestService::kDemoUser, TestService::kDemoPassword);
  EXPECT_EQ(throttled.status, 429) << throttled.body.dump();
  EXPECT_TRUE(throttled.headers.count("Retry-After"));
  advance(60'000);
  EXPECT_EQ(attempt(TestService::kDemoUser, TestService::kDemoPassword).status, 200);
}

}  // namespace
}  // namespace vireo::service::testing
