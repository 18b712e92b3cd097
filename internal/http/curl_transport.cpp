/*
 * Performs one HTTP exchange with an easy handle inside a multi handle made for that call. Do sets
 * the options, then alternates between performing and polling until the transfer ends or the
 * context is cancelled. Meanwhile libcurl calls ReadHeader and WriteBody, which fill the Exchange
 * that Do keeps on its stack. Afterwards the result becomes a Response or an error, and errors
 * that a repeat would not cure wrap ErrPermanent so that the caller can tell them apart.
 */
#include "internal/http/curl_transport.h"

#include <curl/curl.h>

#include <memory>
#include <string_view>

namespace http {
namespace {

constexpr long MaxRedirects = 10;
// How long one poll of the network may wait; a cancellation wakes it
// earlier.
constexpr int PollMilliseconds = 1000;

struct Exchange {
  const Request* Req = nullptr;
  Response Resp;
  bool TooLarge = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* x = static_cast<Exchange*>(user);
  const size_t n = size * count;
  // A body of exactly the limit passes: with a limit of 10 and 8 bytes held, 2 more are taken and
  // 3 end the transfer.
  if (static_cast<int64_t>(x->Resp.Body.size() + n) > x->Req->MaxBodySize) {
    x->TooLarge = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  x->Resp.Body.insert(x->Resp.Body.end(), data, data + n);
  return n;
}

std::string_view TrimLine(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// Only the line is folded to lower case, so `name` must be given in lower case. The size check
// comes first so that the colon's index exists.
bool HasName(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  for (size_t i = 0; i < name.size(); i++) {
    char c = line[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != name[i]) return false;
  }
  return true;
}

// The status line and the two headers the fetch reads, of the last answer
// (a redirect's headers are forgotten when the next answer begins).
size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
  auto* x = static_cast<Exchange*>(user);
  const size_t n = size * count;
  const std::string_view line(data, n);
  // "HTTP/1.1 404 Not Found" leaves "404 Not Found" as the status. A status line without a reason
  // leaves just the number.
  if (line.starts_with("HTTP/")) {
    x->Resp.CacheControl.clear();
    x->Resp.RetryAfter.clear();
    const size_t space = line.find(' ');
    x->Resp.Status = space == std::string_view::npos ? "" : std::string(TrimLine(line.substr(space + 1)));
  } else if (HasName(line, "cache-control")) {
    // Several Cache-Control lines make one list.
    const std::string_view value = TrimLine(line.substr(sizeof("cache-control")));
    if (!x->Resp.CacheControl.empty()) x->Resp.CacheControl += ", ";
    x->Resp.CacheControl += value;
  } else if (HasName(line, "retry-after")) {
    // sizeof counts the terminating zero, which here stands for the colon: 11 characters and 1
    // give 12, the index where the value starts.
    x->Resp.RetryAfter = std::string(TrimLine(line.substr(sizeof("retry-after"))));
  }
  // Any other count would make libcurl abort the transfer, so lines of no interest are reported as
  // consumed too.
  return n;
}

// Codes that are not listed, such as timeouts and failed connections, count as passing troubles
// that may be retried.
bool IsPermanent(CURLcode code) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_FILESIZE_EXCEEDED:
      return true;
    default:
      return false;
  }
}

struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
  void operator()(CURLM* h) const { curl_multi_cleanup(h); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

CurlTransport::CurlTransport() { curl_global_init(CURL_GLOBAL_DEFAULT); }
CurlTransport::~CurlTransport() { curl_global_cleanup(); }

base::Result<Response> CurlTransport::Do(const Context& ctx, const Request& request) {
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (easy == nullptr || multi == nullptr) return base::Fail("http: %s %s: libcurl could not start", request.Method, request.URL);
  Exchange x;
  x.Req = &request;
  char errorText[CURL_ERROR_SIZE] = {};
  CURL* h = easy.get();
  curl_easy_setopt(h, CURLOPT_URL, request.URL.c_str());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
  // Keeps libcurl from using signals for its timeouts, which would not suit a program with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, MaxRedirects);
  // Stops early when the server announces too large a size; WriteBody catches bodies whose size
  // was not announced.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.MaxBodySize));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &x);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, ReadHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &x);
  // Covers the whole transfer, redirects included. Without it libcurl sets no overall limit.
  if (request.Timeout.count() > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.Timeout.count()));
  std::unique_ptr<curl_slist, ListDeleter> headers;
  auto addHeader = [&](const std::string& line) { headers.reset(curl_slist_append(headers.release(), line.c_str())); };
  if (request.Method != "GET") {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.Method.c_str());
    // The explicit size lets the body contain zero bytes. libcurl does not copy POSTFIELDS, so the
    // request must stay unchanged until the transfer is over.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.Body.data());
    // No "100 Continue" round trip before the body.
    addHeader("Expect:");
  }
  if (!request.ContentType.empty()) addHeader("Content-Type: " + request.ContentType);
  if (headers != nullptr) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

  curl_multi_add_handle(multi.get(), h);
  CURLcode code = CURLE_OK;
  bool cancelled = false;
  {
    CURLM* m = multi.get();
    // Declared after the multi handle and in an inner block, so the hook is gone before the handle
    // it wakes is freed.
    const Context::Hook wake(ctx, [m] { curl_multi_wakeup(m); });
    for (;;) {
      int running = 0;
      curl_multi_perform(m, &running);
      // Tested before the cancellation, so an exchange that has just finished is still returned.
      if (running == 0) break;
      if (ctx.Cancelled()) {
        cancelled = true;
        break;
      }
      // A wakeup sent between the check above and this call is not lost: libcurl then makes this
      // poll return at once.
      curl_multi_poll(m, nullptr, 0, PollMilliseconds, nullptr);
    }
    int queued = 0;
    if (!cancelled) {
      while (CURLMsg* msg = curl_multi_info_read(m, &queued)) {
        if (msg->msg == CURLMSG_DONE) code = msg->data.result;
      }
    }
  }
  // The easy handle must be detached before the two owners free their handles.
  curl_multi_remove_handle(multi.get(), h);

  const std::string what = request.Method + " " + request.URL;
  if (cancelled) return base::Fail("http: %s: %w", what, ErrCancelled());
  // Comes before the general case because a stop by WriteBody arrives as CURLE_WRITE_ERROR, which
  // IsPermanent does not list.
  if (x.TooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    return base::Fail("http: %s: the body is larger than %d bytes: %w", what, request.MaxBodySize, ErrPermanent());
  }
  if (code != CURLE_OK) {
    const std::string detail = errorText[0] != '\0' ? std::string(errorText) : std::string(curl_easy_strerror(code));
    if (IsPermanent(code)) return base::Fail("http: %s: %s: %w", what, detail, ErrPermanent());
    return base::Fail("http: %s: %s", what, detail);
  }
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  x.Resp.StatusCode = status;
  if (x.Resp.Status.empty()) x.Resp.Status = std::to_string(status);
  return std::move(x.Resp);
}

}  // namespace http
