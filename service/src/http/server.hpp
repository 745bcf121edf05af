// An event-driven HTTP/1.1 server over a route table. A few I/O threads carry
// every connection; slow or idle clients cost a socket and a buffer, never a
// thread. Limits bound what one client can make the service hold.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "http/message.hpp"
#include "http/router.hpp"

namespace vireo::http {

struct Limits {
  std::size_t maxBodyBytes = 1 << 20;  // also for chunked bodies
  std::size_t maxHeaderBytes = 32 * 1024;  // request line and headers together
  std::size_t maxHeaderCount = 100;
  std::size_t maxHeaderLineBytes = 8 * 1024;  // one header, and the request target
  std::chrono::milliseconds headerTimeout{10'000};     // connection open to whole header
  std::chrono::milliseconds bodyTimeout{30'000};       // header to whole body
  std::chrono::milliseconds keepAliveTimeout{30'000};  // last reply to the next whole header
  std::chrono::milliseconds writeTimeout{30'000};
  std::size_t maxConnections = 4096;
  std::size_t maxRequestsPerConnection = 1000;
  std::size_t ioThreads = 0;  // 0: one per processor
  std::size_t workerThreads = 0;  // 0: one per processor
  std::size_t workerQueue = 64;  // jobs waiting for a worker before 503
  int retryAfterSeconds = 1;
};

struct ServerHooks {
  // Runs before routing; returns true when it answered the request itself.
  std::function<bool(const Request&, Response&)> beforeRouting;
  // Writes the body of an error reply (status >= 400) that was left empty,
  // with `message` or, when that is empty, the status's usual wording.
  std::function<void(Response&, const std::string& message)> errorBody;
  // Called with each finished reply.
  std::function<void(const Request&, const Response&)> log;
};

class Server {
 public:
  Server(const Router& router, Limits limits, ServerHooks hooks = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Listens on host:port (port 0 picks a free one); returns the port or throws std::runtime_error.
  int bind(const std::string& host, int port);
  // Serves until stop(); returns false when it was never bound.
  bool run();
  void stop();

  // Parses one request from `bytes` with these limits and answers it in this
  // thread as a connection would (pool routes too); for fuzzing.
  Response exchange(std::string_view bytes) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vireo::http
