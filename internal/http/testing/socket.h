// Test support: the few socket calls the loopback server needs, which the
// two targets spell differently (POSIX sockets, Winsock).
#pragma once

#include <cstddef>
#include <cstdint>

namespace http::testing::sock {

using Socket = intptr_t;
inline constexpr Socket Invalid = -1;

// A socket listening on 127.0.0.1 at a free port, which `port` receives;
// Invalid on failure.
Socket ListenLoopback(int& port);
// Waits up to `milliseconds` for the socket to be readable (a connection to
// accept, bytes or the end to read).
bool WaitReadable(Socket s, int milliseconds);
Socket Accept(Socket listener);
// Bytes read; 0 at the end, below 0 on an error.
int64_t Receive(Socket s, char* buffer, size_t size);
bool SendAll(Socket s, const char* data, size_t size);
void Close(Socket s);

}  // namespace http::testing::sock
