/*
 * Wraps POSIX sockets in the calls the loopback server uses, turning failures into Invalid, false
 * or a negative count.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include "internal/http/testing/socket.h"

namespace http::testing::sock {

Socket ListenLoopback(int& port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return Invalid;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free one; getsockname below reads back which.
  addr.sin_port = 0;
  socklen_t len = sizeof(addr);
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(s, 64) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(s);
    return Invalid;
  }
  port = ntohs(addr.sin_port);
  return s;
}

bool WaitReadable(Socket s, int milliseconds) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(static_cast<int>(s), &set);
  // select wants seconds and microseconds: 20 ms become 0 and 20000. A timeout and an error both
  // come out as false.
  timeval tv{milliseconds / 1000, (milliseconds % 1000) * 1000};
  return ::select(static_cast<int>(s) + 1, &set, nullptr, nullptr, &tv) > 0;
}

Socket Accept(Socket listener) {
  const int s = ::accept(static_cast<int>(listener), nullptr, nullptr);
  return s < 0 ? Invalid : s;
}

int64_t Receive(Socket s, char* buffer, size_t size) { return ::recv(static_cast<int>(s), buffer, size, 0); }

bool SendAll(Socket s, const char* data, size_t size) {
  while (size > 0) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns writing to a closed
    // connection into an error instead of a SIGPIPE, which would end the test program.
    const ssize_t n = ::send(static_cast<int>(s), data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void Close(Socket s) { ::close(static_cast<int>(s)); }

}  // namespace http::testing::sock
