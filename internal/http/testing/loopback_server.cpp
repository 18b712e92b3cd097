/*
 * Runs a small HTTP server on threads: one accepts connections and starts a thread for each, which
 * reads a request, records it, asks the handler and sends the reply. One mutex guards the state
 * they share, and changed_ announces a held answer or the stop. The threads look at the stop flag
 * between short waits, so the destructor can join them.
 */
#include "internal/http/testing/loopback_server.h"

#include <cstdlib>
#include <stdexcept>

namespace http::testing {
namespace {

// How often the threads look whether the server stops.
constexpr int PollMilliseconds = 20;

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') i++;
  return s.substr(i);
}

// Parses the head (up to the blank line); false when it is not HTTP.
bool ParseHead(const std::string& head, ReceivedRequest& out) {
  // The target lies between the first and the last space: in "GET /a HTTP/1.1" these are at 3 and
  // 6, which gives the two characters from 4. A line with fewer than two spaces is refused.
  size_t lineEnd = head.find("\r\n");
  const std::string first = head.substr(0, lineEnd);
  const size_t a = first.find(' '), b = first.rfind(' ');
  if (a == std::string::npos || b == a) return false;
  out.Method = first.substr(0, a);
  out.Target = first.substr(a + 1, b - a - 1);
  while (lineEnd != std::string::npos && lineEnd + 2 < head.size()) {
    const size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    const size_t colon = line.find(':');
    // A header sent twice keeps its last value; a line without a colon is skipped.
    if (colon != std::string::npos) out.Headers[Lower(line.substr(0, colon))] = Trim(line.substr(colon + 1));
  }
  return true;
}

}  // namespace

LoopbackServer::LoopbackServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = sock::ListenLoopback(port_);
  if (listener_ == sock::Invalid) throw std::runtime_error("loopback server: cannot listen on 127.0.0.1");
  // Started last, because the thread uses the listener at once.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  // The acceptor is joined first: only it adds to connections_, so the list can no longer grow
  // during the loop below. The lock is released by then, as the threads need it to see the flag.
  acceptor_.join();
  for (std::thread& t : connections_) t.join();
  sock::Close(listener_);
}

std::string LoopbackServer::URL(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<ReceivedRequest> LoopbackServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

size_t LoopbackServer::RequestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

void LoopbackServer::AwaitHanging() {
  std::unique_lock lock(mutex_);
  // hanging_ only grows, so after one held answer later calls return at once.
  changed_.wait(lock, [this] { return hanging_ > 0; });
}

bool LoopbackServer::Stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

void LoopbackServer::AcceptLoop() {
  while (!Stopping()) {
    if (!sock::WaitReadable(listener_, PollMilliseconds)) continue;
    const sock::Socket connection = sock::Accept(listener_);
    if (connection == sock::Invalid) continue;
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, connection] { Serve(connection); });
  }
}

void LoopbackServer::Serve(sock::Socket connection) {
  std::string data;
  ReceivedRequest request;
  size_t headEnd = std::string::npos;
  size_t bodySize = 0;
  char buffer[4096];
  // The head, then as much body as Content-Length says.
  for (;;) {
    if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
      if (!ParseHead(data.substr(0, headEnd + 2), request)) break;
      auto length = request.Headers.find("content-length");
      if (length != request.Headers.end()) bodySize = std::strtoull(length->second.c_str(), nullptr, 10);
    }
    // 4 is the length of the blank-line mark; without a Content-Length bodySize stays 0 and the
    // head alone completes the request.
    if (headEnd != std::string::npos && data.size() >= headEnd + 4 + bodySize) break;
    if (Stopping()) {
      sock::Close(connection);
      return;
    }
    if (!sock::WaitReadable(connection, PollMilliseconds)) continue;
    const int64_t n = sock::Receive(connection, buffer, sizeof(buffer));
    if (n <= 0) {
      sock::Close(connection);
      return;
    }
    data.append(buffer, static_cast<size_t>(n));
  }
  if (headEnd == std::string::npos) {
    sock::Close(connection);
    return;
  }
  request.Body = data.substr(headEnd + 4, bodySize);
  {
    std::lock_guard lock(mutex_);
    // Recorded before the handler runs, so a held request is counted too.
    requests_.push_back(request);
  }
  // Called without the lock, so handlers of several connections may run at once and must guard
  // what they share.
  const Reply reply = handler_(request);
  if (reply.Hang) {
    std::unique_lock lock(mutex_);
    hanging_++;
    changed_.notify_all();
    changed_.wait(lock, [this] { return stopping_; });
    lock.unlock();
    sock::Close(connection);
    return;
  }
  std::string head = "HTTP/1.1 " + std::to_string(reply.Status) + " " + reply.Reason + "\r\n";
  for (const auto& [name, value] : reply.Headers) head += name + ": " + value + "\r\n";
  // Declares the whole body even when CutAfter sends less, which is how the client notices the
  // cut.
  head += "Content-Length: " + std::to_string(reply.Body.size()) + "\r\nConnection: close\r\n\r\n";
  const size_t bodyBytes = reply.CutAfter ? std::min(*reply.CutAfter, reply.Body.size()) : reply.Body.size();
  if (sock::SendAll(connection, head.data(), head.size())) sock::SendAll(connection, reply.Body.data(), bodyBytes);
  sock::Close(connection);
}

}  // namespace http::testing
