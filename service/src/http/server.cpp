/*
 * Serves HTTP/1.1 with Boost.Asio and Beast. An accept loop on the shared State hands each socket,
 * on its own strand, to a Session. The Session reads a header, checks the limits, reads the body,
 * routes the request and writes the reply, then waits for the next request or closes. Pool routes
 * run their handler on the WorkerPool and post the reply back to the session's strand. Refusals
 * for malformed or oversized input skip routing, carry the error hook's body and are followed by a
 * short drain. exchange() applies the same parsing, limit checks, hooks and finishing to a byte
 * string, with no socket.
 */
#include "http/server.hpp"

#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <optional>
#include <span>
#include <stdexcept>
#include <thread>
#include <vector>

#include "http/byte_range.hpp"
#include "http/worker_pool.hpp"

namespace vireo::http {

namespace beast = boost::beast;
namespace net = boost::asio;
namespace bhttp = boost::beast::http;
using tcp = net::ip::tcp;

namespace {

// hardware_concurrency may report 0, so at least one thread is used.
std::size_t processors() { return std::max(1u, std::thread::hardware_concurrency()); }

// After a refusal the rest of the request is read and thrown away for a short
// while, so the client sees the reply rather than a reset connection.
constexpr std::size_t kDrainBytes = 8 << 20;
constexpr std::chrono::seconds kDrainTime{2};

}  // namespace

struct Server::State {
  // A workerThreads of 0 becomes one pool thread per processor; workerQueue is the pool's queue
  // capacity.
  State(const Router& r, Limits l, ServerHooks h)
      : router(r), limits(l), hooks(std::move(h)),
        pool(l.workerThreads == 0 ? processors() : l.workerThreads, l.workerQueue) {}

  const Router& router;
  const Limits limits;
  const ServerHooks hooks;
  // Raised in each Session's constructor and lowered in its destructor; accept() compares it with
  // maxConnections.
  std::atomic<std::size_t> connections{0};
  // Set once by stop(); the accept loop ends on it, and any reply written after it closes its
  // connection.
  std::atomic<bool> stopping{false};
  // Set by a successful bind(); without it run() returns false at once.
  bool bound = false;
  net::io_context ioc;
  tcp::acceptor acceptor{ioc};
  net::steady_timer acceptRetry{ioc};
  WorkerPool pool;  // last: its jobs are gone before the sockets they answer

  void accept();
};

namespace {

using RequestParser = bhttp::request_parser<bhttp::string_body>;

// Beast enforces these two while it parses; headerRefusal checks the rest once the header is in.
void limitParser(RequestParser& parser, const Limits& limits) {
  parser.header_limit(static_cast<std::uint32_t>(limits.maxHeaderBytes));
  parser.body_limit(limits.maxBodyBytes);
}

// A refusal for a read that failed with `ec`; 0 when the connection just went away.
int refusalFor(const beast::error_code& ec) {
  // A category taken from one Beast HTTP error identifies all of them. end_of_stream and
  // partial_message mean the peer closed, so they give 0, as do timeouts and socket errors.
  static const auto& category = beast::error_code(bhttp::error::bad_target).category();
  if (ec == bhttp::error::header_limit) return 431;
  if (ec == bhttp::error::body_limit) return 413;
  if (ec.category() == category && ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message) return 400;
  return 0;
}

// What the parser's own limits do not check: header count, header and address length.
int headerRefusal(const bhttp::request_header<>& header, const Limits& limits) {
  // With maxHeaderCount 100 the 101st field is refused. A field's size is its name plus its value,
  // so a 10-byte name with an 8183-byte value exceeds 8192.
  std::size_t count = 0;
  for (const auto& field : header) {
    if (++count > limits.maxHeaderCount) return 431;
    if (field.name_string().size() + field.value().size() > limits.maxHeaderLineBytes) return 431;
  }
  if (header.target().size() > limits.maxHeaderLineBytes) return 414;
  return 0;
}

const char* refusalMessage(int status, const beast::error_code& ec = {}) {
  switch (status) {
    case 413: return "Request body too large";
    case 414: return "Request address too long";
    // ec is set only when the parser's own size limit tripped; the count and line checks pass
    // none.
    case 431: return ec ? "Request header too large" : "Too many or too long request headers";
    default: return "Malformed request";
  }
}

Request requestFrom(bhttp::request<bhttp::string_body>&& message) {
  Request request;
  request.method = std::string(message.method_string());
  request.target = std::string(message.target());
  const auto question = request.target.find('?');
  // The target splits at the first '?': "/a%20b?x=1" gives path "/a b" and params x=1. Without a
  // '?', substr(0, npos) keeps the whole target.
  request.path = decodeUrl(std::string_view(request.target).substr(0, question), false);
  if (question != std::string::npos) request.params = parseQuery(std::string_view(request.target).substr(question + 1));
  // Repeated headers stay as separate entries in the multimap.
  for (const auto& field : message) request.headers.emplace(std::string(field.name_string()), std::string(field.value()));
  request.body = std::move(message.body());
  return request;
}

void fillError(const ServerHooks& hooks, Response& res, const std::string& message = {}) {
  // Only an error reply that still has no body gets one, so a handler's own error body is kept.
  if (res.status >= 400 && res.content().empty() && hooks.errorBody) hooks.errorBody(res, message);
}

// Other headers, such as CORS headers set before routing, survive. Content-Type is removed so the
// error hook can set its own.
void failed(Response& res) {
  res.status = 500;
  res.body.clear();
  res.sharedBody.reset();
  res.file.clear();
  res.headers.erase("Content-Type");
}

void runHandler(const Router::Route& route, const Request& req, Response& res) {
  try {
    route.handler(req, res);
    // A handler that sets no status has succeeded. Only a std::exception is turned into a 500.
    if (res.status == -1) res.status = 200;
  } catch (const std::exception&) {
    failed(res);
  }
}

// Gives a handled reply its final status and error body, and picks the part of
// the body a Range header asks for; returns what is to be sent.
std::string_view finish(const ServerHooks& hooks, const Request& req, Response& res) {
  // A status that is still unset becomes 404, as when a hook answered without setting one or
  // exchange found no route.
  if (res.status == -1) res.status = 404;
  fillError(hooks, res);
  std::string_view content = res.content();
  // Ranges apply only to in-memory 200 replies to GET or HEAD; file replies are always sent whole.
  if (res.file.empty() && (req.method == "GET" || req.method == "HEAD") && res.status == 200 && req.has_header("Range")) {
    const RangeChoice choice = chooseRange(req.get_header_value("Range"), content.size());
    if (const auto* range = std::get_if<ByteRange>(&choice)) {
      res.status = 206;
      // For a 1000-byte body with offset 100 and length 50, this gives "bytes 100-149/1000". Any
      // other choice leaves the full 200 reply.
      res.set_header("Content-Range", "bytes " + std::to_string(range->offset) + "-" +
                                          std::to_string(range->offset + range->length - 1) + "/" +
                                          std::to_string(content.size()));
      content = content.substr(range->offset, range->length);
    } else if (std::holds_alternative<Unsatisfiable>(choice)) {
      // The size is read before the body is cleared, because content is a view of that body.
      const std::size_t size = content.size();
      res.status = 416;
      res.body.clear();
      res.sharedBody.reset();
      res.headers.erase("Content-Type");
      res.headers.erase("Cache-Control");
      res.set_header("Content-Range", "bytes */" + std::to_string(size));
      fillError(hooks, res);
      content = res.content();
    }
  }
  return content;
}

// One connection. Each pending asynchronous handler holds a shared_ptr to it. When the last one
// returns, the session is destroyed, which closes the socket and lowers the connection count.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket&& socket, Server::State& state) : stream_(std::move(socket)), state_(state) {
    ++state_.connections;
  }
  ~Session() { --state_.connections; }

  void start() {
    // Runs on the strand the socket was accepted on, before any I/O starts.
    net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->readHeader(); });
  }

  void refuseConnection() {
    net::dispatch(stream_.get_executor(), [self = shared_from_this()] {
      self->refuse(503, "Too many connections; try again shortly", true);
    });
  }

 private:
  const Limits& limits() const { return state_.limits; }

  void readHeader() {
    // A Beast parser serves one message, so each request gets a fresh one. buffer_ keeps any bytes
    // already read past the previous request.
    parser_.emplace();
    limitParser(*parser_, limits());
    // The first request gets headerTimeout; later ones get keepAliveTimeout, counted from the last
    // reply.
    stream_.expires_after(served_ == 0 ? limits().headerTimeout : limits().keepAliveTimeout);
    bhttp::async_read_header(stream_, buffer_, *parser_,
                             beast::bind_front_handler(&Session::onHeader, shared_from_this()));
  }

  bool refusedRead(const beast::error_code& ec) {
    if (!ec) return false;
    // A parse error gets a reply; a closed or timed-out connection is simply closed.
    if (const int status = refusalFor(ec)) refuse(status, refusalMessage(status, ec));
    else close();
    return true;
  }

  void onHeader(beast::error_code ec, std::size_t) {
    if (refusedRead(ec)) return;
    const auto& header = parser_->get();
    if (const int status = headerRefusal(header, limits())) return refuse(status, refusalMessage(status));
    // A 100 Continue is sent only when the request still has a body to read. continueReply_ lives
    // in the session because the write is asynchronous.
    if (beast::iequals(header[bhttp::field::expect], "100-continue") && !parser_->is_done()) {
      continueReply_.emplace(bhttp::status::continue_, header.version());
      stream_.expires_after(limits().writeTimeout);
      bhttp::async_write(stream_, *continueReply_, [self = shared_from_this()](beast::error_code writeError, std::size_t) {
        if (writeError) return self->close();
        self->readBody();
      });
      return;
    }
    readBody();
  }

  void readBody() {
    // A request with no body goes straight on.
    if (parser_->is_done()) return onBody({}, 0);
    stream_.expires_after(limits().bodyTimeout);
    bhttp::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&Session::onBody, shared_from_this()));
  }

  void onBody(beast::error_code ec, std::size_t) {
    if (refusedRead(ec)) return;
    // There is no deadline while the handler runs, which can take long on the pool; write() sets
    // the next deadline.
    stream_.expires_never();
    takeRequest();
    dispatch();
  }

  void takeRequest() {
    auto message = parser_->release();
    parser_.reset();
    version_ = message.version();
    keepAlive_ = message.keep_alive();
    request_ = requestFrom(std::move(message));
    response_ = Response{};
    beast::error_code ec;
    const auto remote = stream_.socket().remote_endpoint(ec);
    // remote_endpoint fails if the peer has gone, and remoteAddress then stays empty.
    if (!ec) request_.remoteAddress = remote.address().to_string();
  }

  void dispatch() {
    try {
      if (state_.hooks.beforeRouting && state_.hooks.beforeRouting(request_, response_)) return reply();
      const Router::Route* route = state_.router.find(request_.method, request_.path, request_.matches);
      if (!route) {
        response_.status = 404;
        return reply();
      }
      // A pool route's quick handler runs here first; when it answers, no pool slot is used.
      if (route->work == Work::Pool && route->quick && route->quick(request_, response_)) {
        if (response_.status == -1) response_.status = 200;
        return reply();
      }
      if (route->work == Work::Pool) {
        auto self = shared_from_this();
        // No read is pending while the job runs, so request_ and response_ are used by one thread
        // at a time. reply() is posted back to the strand.
        const bool queued = state_.pool.trySubmit([self, route] {
          runHandler(*route, self->request_, self->response_);
          net::post(self->stream_.get_executor(), [self] { self->reply(); });
        });
        if (queued) return;
        // When the pool is full or stopping, the request is refused with 503 and Retry-After and
        // the handler never runs.
        response_.status = 503;
        response_.set_header("Retry-After", std::to_string(limits().retryAfterSeconds));
        return reply();
      }
      runHandler(*route, request_, response_);
    } catch (const std::exception&) {
      // Exceptions from the hook or from a quick handler also end as a 500.
      failed(response_);
    }
    reply();
  }

  void reply() {
    const std::string_view content = finish(state_.hooks, request_, response_);
    if (state_.hooks.log) state_.hooks.log(request_, response_);
    ++served_;
    // With maxRequestsPerConnection 1000, the 1000th reply closes the connection.
    const bool keep = keepAlive_ && served_ < limits().maxRequestsPerConnection && !state_.stopping;
    write(response_, content, keep, request_.method == "HEAD");
  }

  void write(const Response& res, std::string_view content, bool keep, bool head) {
    keepAfterWrite_ = keep;
    if (!res.file.empty()) return writeFile(res, keep, head);
    // A version of 0 is answered as 11, that is HTTP/1.1.
    out_.emplace(static_cast<bhttp::status>(res.status), version_ ? version_ : 11);
    for (const auto& [name, value] : res.headers) out_->insert(name, value);
    out_->keep_alive(keep);
    if (head) {
      // HEAD gets the length the GET body would have had, with no body.
      out_->content_length(content.size());
      out_->body() = {};
    } else {
      // The span points into response_, so response_ is left alone until onWrite.
      out_->body() = std::span<const char>(content.data(), content.size());
      out_->prepare_payload();
    }
    stream_.expires_after(limits().writeTimeout);
    bhttp::async_write(stream_, *out_, beast::bind_front_handler(&Session::onWrite, shared_from_this()));
  }

  void onWrite(beast::error_code ec, std::size_t) {
    out_.reset();
    fileOut_.reset();
    if (ec) return close();
    if (!keepAfterWrite_) return close();
    // The request and response are cleared only after the write, because the sent body lived in
    // response_.
    request_ = Request{};
    response_ = Response{};
    readHeader();
  }

  void writeFile(const Response& res, bool keep, bool head) {
    beast::error_code ec;
    bhttp::file_body::value_type file;
    // A file that cannot be opened becomes a 404 reply with no file, so the second write() takes
    // the in-memory branch.
    file.open(res.file.c_str(), beast::file_mode::scan, ec);
    if (ec) {
      response_ = Response{};
      response_.status = 404;
      fillError(state_.hooks, response_);
      return write(response_, response_.content(), keep, head);
    }
    const auto size = file.size();
    stream_.expires_after(limits().writeTimeout);
    // HEAD reports the file size without reading the file.
    if (head) {
      out_.emplace(static_cast<bhttp::status>(res.status), version_ ? version_ : 11);
      for (const auto& [name, value] : res.headers) out_->insert(name, value);
      out_->keep_alive(keep);
      out_->content_length(size);
      bhttp::async_write(stream_, *out_, beast::bind_front_handler(&Session::onWrite, shared_from_this()));
      return;
    }
    fileOut_.emplace(static_cast<bhttp::status>(res.status), version_ ? version_ : 11);
    for (const auto& [name, value] : res.headers) fileOut_->insert(name, value);
    fileOut_->keep_alive(keep);
    fileOut_->body() = std::move(file);
    // prepare_payload takes Content-Length from the opened file.
    fileOut_->prepare_payload();
    bhttp::async_write(stream_, *fileOut_, beast::bind_front_handler(&Session::onWrite, shared_from_this()));
  }

  // Answers without routing (the request is unread or too big) and ends the connection.
  void refuse(int status, const std::string& message, bool retryLater = false) {
    request_ = Request{};
    response_ = Response{};
    response_.status = status;
    fillError(state_.hooks, response_, message);
    if (retryLater) response_.set_header("Retry-After", std::to_string(limits().retryAfterSeconds));
    refusing_ = true;
    write(response_, response_.content(), false, false);
  }

  void close() {
    beast::error_code ec;
    // Only sending is shut down, so the client can still deliver the rest of its request.
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    if (!refusing_) return;
    // Reads what the client still sends, so that it gets the refusal instead of a reset.
    refusing_ = false;
    stream_.expires_after(kDrainTime);
    drain();
  }

  void drain() {
    stream_.async_read_some(net::buffer(discard_), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      self->drained_ += n;
      // Draining stops on any error, including the stream closing at the 2-second deadline, or
      // after more than 8 MiB. With no handler left holding self, the session is then destroyed.
      if (ec || self->drained_ > kDrainBytes) return;
      self->drain();
    });
  }

  beast::tcp_stream stream_;
  Server::State& state_;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  std::optional<bhttp::response<bhttp::empty_body>> continueReply_;
  std::optional<bhttp::response<bhttp::span_body<const char>>> out_;
  std::optional<bhttp::response<bhttp::file_body>> fileOut_;
  Request request_;
  Response response_;
  unsigned version_ = 11;
  bool keepAlive_ = false;
  bool keepAfterWrite_ = false;
  bool refusing_ = false;
  std::size_t served_ = 0;
  std::size_t drained_ = 0;
  std::array<char, 16 * 1024> discard_{};
};

}  // namespace

void Server::State::accept() {
  // Each connection gets its own strand, so its handlers never run at the same time even with
  // several I/O threads.
  acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted || stopping || !acceptor.is_open()) return;
    if (ec) {
      // Out of descriptors, for instance: try again shortly rather than spin.
      acceptRetry.expires_after(std::chrono::milliseconds(50));
      acceptRetry.async_wait([this](beast::error_code waitError) {
        if (!waitError) accept();
      });
      return;
    }
    beast::error_code optionError;
    socket.set_option(tcp::no_delay(true), optionError);
    auto session = std::make_shared<Session>(std::move(socket), *this);
    // The count already includes this session: with maxConnections 4096, the connection that
    // brings it to 4097 is answered with 503 and closed.
    if (connections > limits.maxConnections) session->refuseConnection();
    else session->start();
    // The accept is re-armed after every accepted socket, whether it was refused or not.
    accept();
  });
}

Server::Server(const Router& router, Limits limits, ServerHooks hooks)
    : state_(std::make_shared<State>(router, limits, std::move(hooks))) {}

Server::~Server() {
  stop();
  // Stopping the pool lets running jobs finish and drops the queued ones.
  state_->pool.stop();
}

int Server::bind(const std::string& host, int port) {
  auto& s = *state_;
  try {
    tcp::resolver resolver(s.ioc);
    // Only the first resolved endpoint is used. numeric_service requires the port string to be a
    // number.
    const auto results = resolver.resolve(host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service);
    const tcp::endpoint endpoint = results.begin()->endpoint();
    s.acceptor.open(endpoint.protocol());
    s.acceptor.set_option(net::socket_base::reuse_address(true));
    s.acceptor.bind(endpoint);
    s.acceptor.listen(net::socket_base::max_listen_connections);
    s.bound = true;
    // This is the port actually bound, which differs from the argument when that was 0.
    return s.acceptor.local_endpoint().port();
  } catch (const std::exception&) {
    throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
  }
}

bool Server::run() {
  auto& s = *state_;
  if (!s.bound) return false;
  net::post(s.ioc, [&s] { s.accept(); });
  const auto runLoop = [&s] {
    for (;;) {
      try {
        s.ioc.run();
        return;
      } catch (const std::exception&) {
        // A failure in one connection's handler must not end the service.
      }
    }
  };
  const std::size_t threads = s.limits.ioThreads == 0 ? processors() : s.limits.ioThreads;
  std::vector<std::thread> extra;
  // The calling thread is one of them: with 4 threads, 3 extra ones are started.
  for (std::size_t i = 1; i < threads; ++i) extra.emplace_back(runLoop);
  runLoop();
  for (auto& thread : extra) thread.join();
  // Reached after stop(): running jobs finish and queued ones are dropped.
  s.pool.stop();
  return true;
}

Response Server::exchange(std::string_view bytes) const {
  const auto& s = *state_;
  Response res;
  RequestParser parser;
  limitParser(parser, s.limits);
  // eager makes a single put() parse on into the body instead of stopping after the header.
  parser.eager(true);
  beast::error_code ec;
  bool headerChecked = false;
  while (!bytes.empty() && !parser.is_done()) {
    const std::size_t used = parser.put(net::buffer(bytes.data(), bytes.size()), ec);
    // The input ended inside a message; the rest is judged below as end of input.
    if (ec == bhttp::error::need_more) {
      ec = {};
      break;
    }
    if (ec) break;
    bytes.remove_prefix(used);
    if (parser.is_header_done() && !headerChecked) {
      headerChecked = true;
      if (const int status = headerRefusal(parser.get(), s.limits)) {
        res.status = status;
        fillError(s.hooks, res, refusalMessage(status));
        return res;
      }
    }
    // Nothing was consumed, so there is no progress; the loop stops instead of spinning.
    if (used == 0) break;
  }
  if (!ec && !parser.is_done()) {
    // End of input completes a message whose body runs to the end of input and refuses one that
    // was cut short. Input with nothing parsed counts as partial.
    if (parser.got_some()) parser.put_eof(ec);
    else ec = bhttp::error::partial_message;
  }
  // Any error, or a message that is still incomplete, is refused with the mapped status, or with
  // 400 when the error maps to none.
  if (const int status = ec ? refusalFor(ec) : 0; status || ec || !parser.is_done()) {
    res.status = status ? status : 400;
    fillError(s.hooks, res, refusalMessage(res.status, ec));
    return res;
  }
  Request req = requestFrom(parser.release());
  try {
    // The route's handler runs here even for pool routes, and the quick handler is not tried.
    if (!(s.hooks.beforeRouting && s.hooks.beforeRouting(req, res))) {
      if (const auto* route = s.router.find(req.method, req.path, req.matches)) runHandler(*route, req, res);
    }
  } catch (const std::exception&) {
    failed(res);
  }
  finish(s.hooks, req, res);
  return res;
}

void Server::stop() {
  auto& s = *state_;
  // Only the first call does anything.
  if (s.stopping.exchange(true)) return;
  net::post(s.ioc, [&s] {
    beast::error_code ec;
    s.acceptor.close(ec);
  });
  // Stopping the context makes every run() call return, so run() joins its threads and stops the
  // pool.
  s.ioc.stop();
}

}  // namespace vireo::http
