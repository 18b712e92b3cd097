/*
 * Answers a fetch from the cache when it can, and otherwise from the transport with retries,
 * storing or deleting the entry as the answer's Cache-Control says. Fetch reads the clock once and
 * uses that time both for the lookup and for the new expiry. GetWithRetries decides which results
 * end the loop, and RetryWait how long to pause before the next attempt. Cache failures are only
 * logged, so a broken cache costs speed but not the answer.
 */
#include "internal/http/http.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "internal/gamelog/gamelog.h"
#include "internal/http/cache.h"
#include "internal/http/cache_control.h"

namespace http {

const base::Error& ErrPermanent() {
  static const base::Error err = base::Error::New("http: not retried");
  return err;
}

int64_t SystemClock::NowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// 501 is left out, so it is returned at once like other final answers.
bool RetriesStatus(int64_t status) { return status == 429 || (status >= 500 && status != 501 && status < 600); }

std::chrono::nanoseconds RetryWait(const RetryPolicy& policy, int64_t retry, int64_t status,
                                   std::string_view retryAfter) {
  if ((status == 429 || status == 503) && !retryAfter.empty()) {
    int64_t seconds = 0;
    const std::from_chars_result parsed = std::from_chars(retryAfter.data(), retryAfter.data() + retryAfter.size(), seconds);
    // Seconds up to a day; anything else (a date, a huge number) falls back
    // to the back-off.
    if (parsed.ec == std::errc() && parsed.ptr == retryAfter.data() + retryAfter.size() && seconds >= 0 &&
        seconds <= 86400) {
      return std::chrono::seconds(seconds);
    }
  }
  std::chrono::nanoseconds wait = policy.MinWait;
  // With a MinWait of 1 s and a MaxWait of 30 s the waits are 1, 2, 4, 8, 16 and then 30 s.
  // Stopping at MaxWait also keeps the doubling from overflowing at a high retry count.
  for (int64_t i = 0; i < retry && wait < policy.MaxWait; i++) wait *= 2;
  return std::min(wait, policy.MaxWait);
}

Client::Client(Transport& transport, Clock& clock, Cache* cache, LogFunc log)
    : transport_(transport),
      clock_(clock),
      cache_(cache),
      log_(log ? std::move(log) : LogFunc([](std::string_view text) { gamelog::Print(text); })) {}

base::Result<std::vector<uint8_t>> Client::Fetch(const Context& ctx, const std::string& url) {
  const int64_t now = clock_.NowNanoseconds();
  if (cache_ != nullptr) {
    base::Result<std::optional<std::vector<uint8_t>>> cached = cache_->Lookup(url, now);
    if (!cached) {
      log_(cached.error().Message());
    } else if (*cached) {
      return std::move(**cached);
    }
  }
  base::Result<Response> response = GetWithRetries(ctx, url);
  if (!response) return base::Fail(response.error());
  if (response->StatusCode >= 400) return base::Fail("http: HTTP status: %s", response->Status);
  if (!response->CacheControl.empty()) {
    // Parsed even without a cache, so a malformed header fails the fetch either way.
    base::Result<ResponseCacheControl> directives = ParseResponseCacheControl(response->CacheControl);
    if (!directives) return base::Fail(directives.error());
    if (cache_ != nullptr) {
      base::Result<void> done;
      // Both outrank a max-age in the same header.
      if (directives->NoStore || directives->NoCache) {
        done = cache_->Delete(url);
      } else if (directives->MaxAge && *directives->MaxAge > 0) {
        // Counting from before the request means that time spent on retries shortens the entry's
        // life. The parser's limit of 2^31 seconds is about 2.1e18 ns, which added to today's Unix
        // time still fits int64_t.
        done = cache_->Store(url, now + *directives->MaxAge * 1'000'000'000, response->Body);
      }
      if (!done) log_(done.error().Message());
    }
  }
  return std::move(response->Body);
}

base::Result<Response> Client::GetWithRetries(const Context& ctx, const std::string& url) {
  Request request;
  request.URL = url;
  for (int64_t retry = 0;; retry++) {
    base::Result<Response> response = transport_.Do(ctx, request);
    // Returned unchanged, so that the caller can still recognise the cancellation or the permanent
    // error.
    if (!response && (response.error().Is(ErrCancelled()) || response.error().Is(ErrPermanent()))) return response;
    const int64_t status = response ? response->StatusCode : 0;
    if (response && !RetriesStatus(status)) return response;
    // MaxRetries counts the repeats after the first attempt: with 3, the fourth failure gives up
    // and the message says 4.
    if (retry >= policy_.MaxRetries) {
      const std::string why = response ? response->Status : response.error().Message();
      return base::Fail("http: GET %s giving up after %d attempts: %s", url, retry + 1, why);
    }
    const std::chrono::nanoseconds wait = RetryWait(policy_, retry, status, response ? response->RetryAfter : "");
    if (!clock_.Sleep(ctx, wait)) return base::Fail("http: GET %s: %w", url, ErrCancelled());
  }
}

}  // namespace http
