/*
 * Wraps Winsock in the calls the loopback server uses, converting between its unsigned SOCKET
 * handles and the signed Socket type.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "internal/http/testing/socket.h"

namespace http::testing::sock {

Socket ListenLoopback(int& port) {
  WSADATA data;
  // Winsock calls fail until WSAStartup has succeeded, so it is run here, before the server's
  // first socket is made.
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return Invalid;
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return Invalid;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  int len = sizeof(addr);
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(s, 64) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::closesocket(s);
    return Invalid;
  }
  port = ntohs(addr.sin_port);
  return static_cast<Socket>(s);
}

bool WaitReadable(Socket s, int milliseconds) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(static_cast<SOCKET>(s), &set);
  timeval tv{milliseconds / 1000, (milliseconds % 1000) * 1000};
  // Winsock ignores the first argument, which POSIX needs as the highest descriptor plus one. A
  // timeout gives 0 and an error -1, so both come out as false.
  return ::select(0, &set, nullptr, nullptr, &tv) > 0;
}

Socket Accept(Socket listener) {
  const SOCKET s = ::accept(static_cast<SOCKET>(listener), nullptr, nullptr);
  return s == INVALID_SOCKET ? Invalid : static_cast<Socket>(s);
}

int64_t Receive(Socket s, char* buffer, size_t size) {
  return ::recv(static_cast<SOCKET>(s), buffer, static_cast<int>(size), 0);
}

bool SendAll(Socket s, const char* data, size_t size) {
  while (size > 0) {
    // Winsock takes the length as an int and reports a closed connection as an error, with no
    // signal to suppress.
    const int n = ::send(static_cast<SOCKET>(s), data, static_cast<int>(size), 0);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void Close(Socket s) { ::closesocket(static_cast<SOCKET>(s)); }

}  // namespace http::testing::sock
