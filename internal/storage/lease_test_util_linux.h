// Test support: a real late open of a file. A write lease (the mechanism
// a file server's opportunistic locks use) keeps every other open of the
// file waiting until its holder lets go, or until the kernel breaks it by
// itself after its break time (45 s by default). Linux only.
//
//   storage::testutil::Lease lease(path);
//   if (!lease.Held()) GTEST_SKIP();
//   ...                 // opens of `path` wait
//   lease.Release();
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace storage::testutil {

class Lease {
 public:
  explicit Lease(const std::string& path) {
    // The break of the lease is signalled to its holder, which only lets
    // go when the test says.
    previous_ = std::signal(SIGIO, SIG_IGN);
    fd_ = ::open(path.c_str(), O_WRONLY);
    if (fd_ >= 0 && ::fcntl(fd_, F_SETLEASE, F_WRLCK) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~Lease() {
    Release();
    std::signal(SIGIO, previous_);
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;

  // False where no lease can be taken (a file system without them).
  bool Held() const { return fd_ >= 0; }
  void Release() {
    if (fd_ < 0) return;
    ::fcntl(fd_, F_SETLEASE, F_UNLCK);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  void (*previous_)(int) = SIG_DFL;
};

}  // namespace storage::testutil
