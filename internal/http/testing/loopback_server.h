// Test support: a small HTTP/1.1 server on 127.0.0.1 (a free port) that
// answers every request with what the test's handler returns, one thread
// per connection, each connection closed after its answer. Answers can be
// cut short (a truncated body) or held back until the server stops (a
// server that never answers).
//
//   http::testing::LoopbackServer server([](const http::testing::ReceivedRequest& r) {
//     return http::testing::Reply{.Headers = {{"Cache-Control", "max-age=60"}}, .Body = "hello"};
//   });
//   client.Fetch(ctx, server.URL("/news"));
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "internal/http/testing/socket.h"

namespace http::testing {

struct ReceivedRequest {
  std::string Method;
  // The path and query, as sent.
  std::string Target;
  // By lower-case name.
  std::map<std::string, std::string> Headers;
  std::string Body;
};

struct Reply {
  int64_t Status = 200;
  std::string Reason = "OK";
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;
  // Close the connection after this many bytes of the body, which the
  // Content-Length header still declares whole.
  std::optional<size_t> CutAfter;
  // Send nothing until the server stops.
  bool Hang = false;
};

class LoopbackServer {
 public:
  using Handler = std::function<Reply(const ReceivedRequest&)>;
  explicit LoopbackServer(Handler handler);
  // Stops: held answers are dropped, connections closed, threads joined.
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by the path.
  std::string URL(std::string_view path) const;
  // The requests received so far, in order of arrival.
  std::vector<ReceivedRequest> Requests() const;
  size_t RequestCount() const;
  // Waits until a request is held by a Hang answer.
  void AwaitHanging();

 private:
  void AcceptLoop();
  void Serve(sock::Socket connection);
  bool Stopping() const;

  Handler handler_;
  sock::Socket listener_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  int64_t hanging_ = 0;
  std::vector<ReceivedRequest> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace http::testing
