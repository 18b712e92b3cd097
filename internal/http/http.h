// http: the runtime's one way to read a resource from the web. Fetch sends
// a GET with automatic retries and keeps answers that declare a positive
// max-age in the disk cache (cache.h), so that the news list and the banner
// pictures are not downloaded again while they are fresh; Send makes one
// request without retries or cache (the saved-game upload).
//
// A Client is owned by whoever needs the web (the news and banner services)
// and handed to them; the network goes through a Transport (libcurl,
// curl_transport.h) and time through a Clock, so that tests run the retry
// rules against a loopback server without waiting.
//
//   http::CurlTransport transport;
//   http::SystemClock clock;
//   http::Client client(transport, clock, cache.get());
//   base::Result<std::vector<uint8_t>> body = client.Fetch(ctx, url);
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "internal/http/context.h"

namespace http {

class Cache;

// No body is read beyond this size: an answer that declares or sends more
// fails (and is not retried). Banner pictures and news lists are far
// smaller.
inline constexpr int64_t DefaultMaxBodySize = int64_t{16} << 20;

// What a transport fails with, wrapped, when trying again cannot help: too
// many redirects, a scheme it does not speak, an address it cannot parse, a
// certificate it does not trust, a body over the size limit.
const base::Error& ErrPermanent();

struct Request {
  std::string Method = "GET";
  std::string URL;
  std::vector<uint8_t> Body;
  // Sent as Content-Type when not empty.
  std::string ContentType;
  // The whole exchange's limit; zero: none (the context still ends it).
  std::chrono::milliseconds Timeout{0};
  int64_t MaxBodySize = DefaultMaxBodySize;
};

struct Response {
  int64_t StatusCode = 0;
  // The code and its reason phrase, "404 Not Found".
  std::string Status;
  // The headers the fetch reads; empty when absent.
  std::string CacheControl;
  std::string RetryAfter;
  std::vector<uint8_t> Body;
};

class Transport {
 public:
  virtual ~Transport() = default;
  // One exchange; following redirects is the transport's. Errors wrap
  // ErrCancelled when the context ended it and ErrPermanent when it must
  // not be retried; any other error is a connection failure worth another
  // try.
  virtual base::Result<Response> Do(const Context& ctx, const Request& request) = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t NowNanoseconds() = 0;
  // Waits for the duration; false when the context is cancelled first.
  virtual bool Sleep(const Context& ctx, std::chrono::nanoseconds duration) = 0;
};

class SystemClock final : public Clock {
 public:
  int64_t NowNanoseconds() override;
  bool Sleep(const Context& ctx, std::chrono::nanoseconds duration) override { return ctx.Sleep(duration); }
};

// The waits between tries: the first retry after MinWait, each later one
// twice the one before, at most MaxWait; a Retry-After of a 429 or 503
// answer (in seconds) takes precedence.
struct RetryPolicy {
  std::chrono::nanoseconds MinWait = std::chrono::seconds(1);
  std::chrono::nanoseconds MaxWait = std::chrono::seconds(60);
  int64_t MaxRetries = 1'000'000'000;
};

// The wait before retry number `retry` (0 for the first) after an answer
// with this status and Retry-After header (status 0: no answer).
std::chrono::nanoseconds RetryWait(const RetryPolicy& policy, int64_t retry, int64_t status,
                                   std::string_view retryAfter);
// Whether an answer with this status is tried again: 429 and 5xx but 501.
bool RetriesStatus(int64_t status);

using LogFunc = std::function<void(std::string_view)>;

class Client {
 public:
  // `cache` may be null: then nothing is cached. `log` receives the cache
  // troubles, which never fail a fetch; by default the game's log.
  Client(Transport& transport, Clock& clock, Cache* cache, LogFunc log = {});

  void SetRetryPolicy(const RetryPolicy& policy) { policy_ = policy; }

  // The body of a GET of the address: from the cache while a fresh copy is
  // there, else from the network, retrying connection failures and 429 and
  // 5xx answers but 501 until the policy or the context ends. A status of
  // 400 or more fails with "http: HTTP status: %s" (the status line), an
  // unparsable Cache-Control with the parser's error.
  base::Result<std::vector<uint8_t>> Fetch(const Context& ctx, const std::string& url);
  // One exchange, as it comes: no retries, no cache, no status check.
  base::Result<Response> Send(const Context& ctx, const Request& request) { return transport_.Do(ctx, request); }

 private:
  base::Result<Response> GetWithRetries(const Context& ctx, const std::string& url);

  Transport& transport_;
  Clock& clock_;
  Cache* cache_;
  LogFunc log_;
  RetryPolicy policy_;
};

}  // namespace http
