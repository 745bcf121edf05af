/*
 * Performs GET requests through libcurl for the updater and refuses plain http except to a
 * loopback host. httpGet checks the address with rejectInsecureUrl, initialises libcurl once per
 * process, configures one easy handle and runs it synchronously. The body arrives through onWrite,
 * which shares a Transfer record with httpGet to append bytes, enforce the size cap and report
 * progress. A cap overrun is recorded in that record and becomes an UpdaterError after
 * curl_easy_perform returns, ahead of any transport error. The HTTP status is read only after a
 * successful transfer and is returned unchecked.
 */
#include "http_fetch.hpp"

#include <cctype>
#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "error.hpp"

namespace vireo::updater {
namespace {

// These deleters let unique_ptr release each libcurl object with its matching cleanup call,
// including on the paths where httpGet throws.
struct CurlUrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct CurlFree {
  void operator()(char* p) const { curl_free(p); }
};

// curl_global_init is not thread-safe and must run before curl_easy_init; call_once makes
// concurrent first requests run it exactly once.
void ensureCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isLoopbackHost(std::string host) {
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (host == "localhost" || host == "[::1]" || host == "::1") return true;
  // 127.0.0.0/8 in dotted-quad form
  if (host.rfind("127.", 0) != 0) return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') return false;
  }
  return dots == 3;
}

// Shared between httpGet and onWrite through CURLOPT_WRITEDATA; the pointers refer to httpGet's
// locals, which stay valid for the whole curl_easy_perform call.
struct Transfer {
  const FetchOptions* options;
  FetchResult* result;
  CURL* curl;
  bool started = false;
  bool reportProgress = false;
  bool tooLarge = false;
};

// libcurl passes size * count bytes per call; returning anything other than n makes it stop the
// transfer with a write error.
std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // The first chunk comes after the headers are complete, so the status and the announced length
  // are read once, here.
  if (!t->started) {
    t->started = true;
    long status = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
    t->reportProgress = status >= 200 && status < 300;  // no progress for an error page
    curl_off_t length = -1;
    curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // One allocation for the whole body when its size is announced and allowed.
    if (length > 0 && (!t->options->maxBytes || static_cast<std::uint64_t>(length) <= t->options->maxBytes))
      t->result->body.reserve(static_cast<std::size_t>(length));
    // onStart fires with the first chunk, so a response with an empty body never calls it; an
    // unknown length (-1) is passed as nullopt.
    if (t->reportProgress && t->options->onStart)
      t->options->onStart(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                      : std::nullopt);
  }
  // The cap is checked before appending: with maxBytes 1000 and 900 bytes held, a 200-byte chunk
  // is refused whole. A maxBytes of 0 skips the check.
  if (t->options->maxBytes && t->result->body.size() + n > t->options->maxBytes) {
    t->tooLarge = true;
    return 0;  // aborts the transfer
  }
  t->result->body.insert(t->result->body.end(), data, data + n);
  // onChunk gets this chunk's size, not the running total.
  if (t->reportProgress && t->options->onChunk) t->options->onChunk(n);
  return n;
}

}  // namespace

// Uses libcurl's own URL parser, so the scheme and host checked here are the ones curl would
// connect to. Returns nullopt when the address is allowed, otherwise the message text.
std::optional<std::string> rejectInsecureUrl(const std::string& url) {
  std::unique_ptr<CURLU, CurlUrlDeleter> parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return "not a valid address: " + url;
  char* rawScheme = nullptr;
  char* rawHost = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &rawScheme, 0) != CURLUE_OK ||
      curl_url_get(parsed.get(), CURLUPART_HOST, &rawHost, 0) != CURLUE_OK) {
    // curl_free accepts null, so this releases the scheme whether or not its lookup succeeded.
    curl_free(rawScheme);
    return "not a valid address: " + url;
  }
  std::unique_ptr<char, CurlFree> scheme(rawScheme), host(rawHost);
  const std::string s = scheme.get();
  if (s == "https") return std::nullopt;
  if (s == "http" && isLoopbackHost(host.get())) return std::nullopt;
  return "insecure address refused (https is required): " + url;
}

FetchResult httpGet(const std::string& url, const FetchOptions& options) {
  if (auto reason = rejectInsecureUrl(url)) throw UpdaterError(*reason);
  ensureCurl();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) throw UpdaterError("could not start an HTTP request");

  FetchResult result;
  // transfer must outlive curl_easy_perform because onWrite receives its address.
  Transfer transfer{&options, &result, curl.get()};
  std::unique_ptr<curl_slist, SlistDeleter> headers;
  for (const auto& [name, value] : options.headers) {
    std::string line = name + ": " + value;
    // release hands the current list to curl_slist_append, and reset takes ownership of the head
    // it returns.
    headers.reset(curl_slist_append(headers.release(), line.c_str()));
  }
  // libcurl writes a detailed failure message here; the buffer lives until perform returns.
  char errorText[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects may only lead to https, so a plain-http hop can never be injected.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps libcurl from using signals for its timeouts, which matters when requests run off the
  // main thread.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
  // Give up on a stalled transfer (under 1 byte/s for 60 s), never on a slow one.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "vireo-updater");
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onWrite);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  const CURLcode code = curl_easy_perform(c);
  // Checked before the curl code because the refused write also makes perform fail, and the size
  // message is the more useful one.
  if (transfer.tooLarge)
    throw UpdaterError("the response from " + url + " exceeds " + std::to_string(options.maxBytes) + " bytes");
  if (code != CURLE_OK)
    throw UpdaterError("request to " + url + " failed: " + (errorText[0] ? errorText : curl_easy_strerror(code)));
  // Any status, including 404 or 500, is returned; the caller decides what it means.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
  return result;
}

}  // namespace vireo::updater
