// Fetch over the real libcurl transport against a loopback server of the
// test's own, with a clock that moves only when told.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "internal/http/cache.h"
#include "internal/http/curl_transport.h"
#include "internal/http/http.h"
#include "internal/http/testing/fixtures.h"
#include "internal/http/testing/loopback_server.h"
#include "internal/osfile/osfile.h"

namespace http {
namespace {

using std::chrono::seconds;
using testing::LoopbackServer;
using testing::ReceivedRequest;
using testing::Reply;


// Each test gets its own folder, cache, clock and client, so no cached file or recorded wait
// carries over. The client made here has no cache; CachedFetchTest replaces it with one that has.
class FetchTest : public ::testing::Test {
 protected:
  FetchTest() {
    cache_ = std::move(Cache::Open(folder_.Path()).value());
    MakeClient(nullptr);
  }
  // Replaces the client and its retry policy, so a test's own SetRetryPolicy must come after this
  // call. Five retries bound a failing fetch: the default of 1'000'000'000 would spin nearly
  // without end, as the manual clock returns from a wait at once.
  void MakeClient(Cache* cache) {
    client_ = std::make_unique<Client>(transport_, clock_, cache,
                                       [this](std::string_view text) { logged_.emplace_back(text); });
    client_->SetRetryPolicy({.MaxRetries = 5});
  }
  // The body, or the error's text.
  std::string Get(const std::string& url) {
    base::Result<std::vector<uint8_t>> body = client_->Fetch(ctx_, url);
    return body ? testing::TextOf(*body) : "error: " + body.error().Message();
  }
  bool Cached(const std::string& url) { return osfile::Exists(cache_->PathOf(url)).value(); }

  // Members are destroyed in reverse order: the client goes before the transport, clock, cache and
  // log it uses, and the cache before the folder that holds its files.
  testing::TempFolder folder_;
  std::unique_ptr<Cache> cache_;
  CurlTransport transport_;
  testing::ManualClock clock_;
  std::vector<std::string> logged_;
  std::unique_ptr<Client> client_;
  Context ctx_;
};

class CachedFetchTest : public FetchTest {
 protected:
  CachedFetchTest() { MakeClient(cache_.get()); }
};

TEST_F(CachedFetchTest, AMaxAgeAnswerIsServedFromTheCacheUntilItExpires) {
  int served = 0;
  LoopbackServer server([&](const ReceivedRequest&) {
    return Reply{.Headers = {{"Cache-Control", "public, max-age=60"}}, .Body = "news " + std::to_string(++served)};
  });
  const std::string url = server.URL("/news?lang=en");
  EXPECT_EQ(Get(url), "news 1");
  clock_.Advance(seconds(60));
  EXPECT_EQ(Get(url), "news 1") << "fresh at 60 s";
  EXPECT_EQ(server.RequestCount(), 1u);
  // The limit itself still counts as fresh; one nanosecond is the smallest step past it, so the
  // two checks pin the comparison.
  clock_.Advance(std::chrono::nanoseconds(1));
  EXPECT_EQ(Get(url), "news 2") << "stale after 60 s: deleted and fetched again";
  EXPECT_EQ(server.RequestCount(), 2u);
  EXPECT_TRUE(logged_.empty());
}

TEST_F(CachedFetchTest, OnlyAPositiveMaxAgeStoresAndNoStoreOrNoCacheRemove) {
  std::string cacheControl;
  LoopbackServer server([&](const ReceivedRequest&) {
    Reply reply{.Body = "b"};
    if (!cacheControl.empty()) reply.Headers = {{"Cache-Control", cacheControl}};
    return reply;
  });
  const std::string url = server.URL("/b");
  for (const char* header : {"", "max-age=0", "private"}) {
    cacheControl = header;
    EXPECT_EQ(Get(url), "b");
    EXPECT_FALSE(Cached(url)) << header;
  }
  // The second header also carries a positive max-age, which alone would store the body: no-cache
  // wins over it.
  for (const char* header : {"no-store", "no-cache, max-age=60"}) {
    cacheControl = "max-age=60";
    EXPECT_EQ(Get(url), "b");
    ASSERT_TRUE(Cached(url));
    // 61 s makes the 60 s entry stale; a fresh one would answer from the cache and the new header
    // would never be seen.
    clock_.Advance(seconds(61));
    cacheControl = header;
    EXPECT_EQ(Get(url), "b");
    EXPECT_FALSE(Cached(url)) << header << " removes the earlier entry";
  }
}

TEST_F(CachedFetchTest, ADamagedCacheFileIsLoggedAndTheNetworkUsed) {
  LoopbackServer server([](const ReceivedRequest&) { return Reply{.Body = "from the network"}; });
  const std::string url = server.URL("/d");
  // The first line of a cache file has to hold a number, and the body follows the newline;
  // "tomorrow" breaks the first rule. The reply names no max-age, so nothing is stored in its
  // place.
  const std::string damaged = "tomorrow\nold body";
  ASSERT_TRUE(osfile::WriteFileSynced(cache_->PathOf(url), std::vector<uint8_t>(damaged.begin(), damaged.end())));
  EXPECT_EQ(Get(url), "from the network");
  ASSERT_EQ(logged_.size(), 1u);
  EXPECT_NE(logged_[0].find("is not a number"), std::string::npos) << logged_[0];
}

TEST_F(CachedFetchTest, ATruncatedBodyIsNeverServedNorCached) {
  int answers = 0;
  LoopbackServer server([&](const ReceivedRequest&) {
    Reply reply{.Headers = {{"Cache-Control", "max-age=600"}}, .Body = std::string(5000, 'z')};
    // Only the first answer is cut: 1200 bytes arrive of the 5000 that Content-Length declares,
    // which the transport reports as a failure worth another try.
    if (++answers == 1) reply.CutAfter = 1200;
    return reply;
  });
  const std::string url = server.URL("/banner.png");
  EXPECT_EQ(Get(url), std::string(5000, 'z')) << "the cut answer fails and is tried again";
  EXPECT_EQ(clock_.Waits(), (std::vector<std::chrono::nanoseconds>{seconds(1)}));
  const std::string stored = testing::TextOf(osfile::ReadFile(cache_->PathOf(url)).value().value());
  EXPECT_EQ(stored.substr(stored.find('\n') + 1), std::string(5000, 'z')) << "the whole body is stored";

  client_->SetRetryPolicy({.MaxRetries = 0});
  // Makes the next answer the cut one again; without retries the fetch then ends after its single
  // attempt.
  answers = 0;
  const std::string other = server.URL("/other.png");
  // rfind from position 0 matches only at the very start, so the transport's own wording after the
  // prefix is left open.
  EXPECT_EQ(Get(other).rfind("error: http: GET " + other + " giving up after 1 attempts", 0), 0u);
  EXPECT_FALSE(Cached(other));
}

// Six answers need five retries, just what the fixture's policy allows. The first three waits
// double (1, 2, 4 s); the next two would be 8 and 16 s, but Retry-After makes them 7 and 2 s.
TEST_F(FetchTest, FailuresWorthAnotherTryAreRetriedWithBackOff) {
  std::vector<Reply> script = {
      {.Status = 503, .Reason = "Service Unavailable"},
      {.Status = 500, .Reason = "Internal Server Error"},
      {.Status = 502, .Reason = "Bad Gateway"},
      {.Status = 429, .Reason = "Too Many Requests", .Headers = {{"Retry-After", "7"}}},
      {.Status = 503, .Reason = "Service Unavailable", .Headers = {{"Retry-After", "2"}}},
      {.Body = "finally"},
  };
  // Atomic because the handler runs on a separate thread for each connection.
  std::atomic<size_t> next{0};
  LoopbackServer server([&](const ReceivedRequest&) { return script[next++]; });
  EXPECT_EQ(Get(server.URL("/r")), "finally");
  EXPECT_EQ(clock_.Waits(), (std::vector<std::chrono::nanoseconds>{seconds(1), seconds(2), seconds(4), seconds(7),
                                                                     seconds(2)}));
}

TEST_F(FetchTest, TheBackOffDoublesUpTo60Seconds) {
  const RetryPolicy policy;
  std::vector<int64_t> waits;
  for (int64_t retry = 0; retry < 9; retry++) {
    // With the default policy retry 5 waits 32 s; retry 6 would wait 64 s but is held at 60.
    waits.push_back(std::chrono::duration_cast<seconds>(RetryWait(policy, retry, 0, "")).count());
  }
  EXPECT_EQ(waits, (std::vector<int64_t>{1, 2, 4, 8, 16, 32, 60, 60, 60}));
  EXPECT_EQ(RetryWait(policy, 0, 500, "30"), seconds(1)) << "Retry-After counts only for 429 and 503";
  // A Retry-After given as a date is not read as seconds, so the back-off stands: 1 s doubled
  // three times is 8 s.
  EXPECT_EQ(RetryWait(policy, 3, 503, "Wed, 21 Oct 2015 07:28:00 GMT"), seconds(8));
  EXPECT_EQ(RetryWait(policy, 0, 429, "0"), seconds(0));
}

TEST_F(FetchTest, StatusesOf400AndAboveFailAtOnceButThoseRetried) {
  struct Case {
    int64_t Status;
    const char* Reason;
  };
  for (const Case& c : {Case{404, "Not Found"}, Case{400, "Bad Request"}, Case{501, "Not Implemented"},
                        Case{403, "Forbidden"}}) {
    // A new server for each case starts the request count at zero, so a count of 1 shows that no
    // retry was made.
    LoopbackServer server([&](const ReceivedRequest&) { return Reply{.Status = c.Status, .Reason = c.Reason}; });
    EXPECT_EQ(Get(server.URL("/x")), "error: http: HTTP status: " + std::to_string(c.Status) + " " + c.Reason);
    EXPECT_EQ(server.RequestCount(), 1u);
  }
  EXPECT_TRUE(clock_.Waits().empty());
}

TEST_F(FetchTest, ANetworkThatNeverAnswersIsTriedUntilThePolicyEnds) {
  int port = 0;
  {
    // Runs only long enough to learn a free port; once it is destroyed nothing listens there, so
    // connecting fails.
    LoopbackServer gone([](const ReceivedRequest&) { return Reply{}; });
    port = gone.Port();
  }
  client_->SetRetryPolicy({.MaxRetries = 3});
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/x";
  const std::string got = Get(url);
  EXPECT_EQ(got.rfind("error: http: GET " + url + " giving up after 4 attempts: ", 0), 0u) << got;
  EXPECT_EQ(clock_.Waits(), (std::vector<std::chrono::nanoseconds>{seconds(1), seconds(2), seconds(4)}));
}

TEST_F(FetchTest, WhatAnotherTryCannotMendFailsAtOnce) {
  LoopbackServer server([](const ReceivedRequest& r) {
    if (r.Target == "/loop") return Reply{.Status = 302, .Reason = "Found", .Headers = {{"Location", "/loop"}}};
    if (r.Target == "/huge") return Reply{.Body = std::string(3000, 'h')};
    return Reply{.Body = "ok"};
  });
  // Allows so many retries that a failure wrongly taken for a passing one would show in the waits.
  client_->SetRetryPolicy({.MaxRetries = 1000});
  // The last two addresses never reach the server: one has a scheme the transport does not speak,
  // the other cannot be parsed.
  for (const std::string& url : {server.URL("/loop"), std::string("ftp://127.0.0.1/file"), std::string("not a url")}) {
    EXPECT_EQ(Get(url).rfind("error: http: GET ", 0), 0u) << url;
  }
  // Fetch takes only an address, so the lower MaxBodySize needs Send; 3000 bytes then meet a limit
  // of 1000.
  Request big{.URL = server.URL("/huge"), .MaxBodySize = 1000};
  base::Result<Response> got = client_->Send(ctx_, big);
  ASSERT_FALSE(got.has_value());
  EXPECT_TRUE(got.error().Is(ErrPermanent()));
  EXPECT_NE(got.error().Message().find("larger than 1000 bytes"), std::string::npos) << got.error().Message();
  EXPECT_TRUE(clock_.Waits().empty());
  EXPECT_EQ(server.RequestCount(), 12u) << "eleven answers of the redirect loop, one of the huge body";
}

TEST_F(FetchTest, UnparsableCacheControlFailsTheFetch) {
  LoopbackServer server([](const ReceivedRequest&) {
    return Reply{.Headers = {{"Cache-Control", "max-age=soon"}}, .Body = "b"};
  });
  // This client has no cache, so a bad header fails the fetch even where nothing would be stored.
  EXPECT_EQ(Get(server.URL("/x")), "error: http: Cache-Control: max-age is not a number: \"soon\"");
}

TEST_F(FetchTest, ACancelledContextEndsAHangingExchangeAndABackOff) {
  LoopbackServer server([](const ReceivedRequest& r) {
    if (r.Target == "/hang") return Reply{.Hang = true};
    return Reply{.Status = 503, .Reason = "Service Unavailable"};
  });
  // The manual clock never really waits, so this client runs on the system clock. Its default
  // policy would retry practically for ever; the cancellation is what ends the fetch.
  SystemClock realClock;
  Client client(transport_, realClock, nullptr);
  for (const char* path : {"/hang", "/busy"}) {
    Context ctx;
    std::thread canceller([&] {
      // For /hang the server must hold the request first, so that the cancellation falls into an
      // open exchange. For /busy, 50 ms normally falls into the first back-off of 1 s.
      if (std::string_view(path) == "/hang") server.AwaitHanging();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ctx.Cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    base::Result<std::vector<uint8_t>> got = client.Fetch(ctx, server.URL(path));
    const auto took = std::chrono::steady_clock::now() - start;
    // Joined before the first assertion: a failing ASSERT leaves the function, and destroying a
    // thread not yet joined would end the program. The thread also refers to ctx, which dies with
    // this pass.
    canceller.join();
    ASSERT_FALSE(got.has_value()) << path;
    EXPECT_TRUE(got.error().Is(ErrCancelled())) << got.error().Message();
    EXPECT_LT(took, seconds(5)) << path << ": the wait ends with the cancellation, not with the poll or back-off";
  }
}

TEST_F(FetchTest, SendsABodyWithItsMethodAndType) {
  LoopbackServer server([](const ReceivedRequest& r) { return Reply{.Status = 201, .Reason = "Created", .Body = r.Body}; });
  Request put{.Method = "PUT", .URL = server.URL("/games/k/playerGameData"), .Body = {'{', '}'},
              .ContentType = "application/json"};
  base::Result<Response> got = client_->Send(ctx_, put);
  ASSERT_TRUE(got.has_value()) << got.error().Message();
  EXPECT_EQ(got->StatusCode, 201);
  EXPECT_EQ(got->Status, "201 Created");
  EXPECT_EQ(testing::TextOf(got->Body), "{}");
  const ReceivedRequest seen = server.Requests().at(0);
  EXPECT_EQ(seen.Method, "PUT");
  // The server files headers under lower-case names, however the client spelled them.
  EXPECT_EQ(seen.Headers.at("content-type"), "application/json");
}

}  // namespace
}  // namespace http
