/*
 * Serves files from testdata/banners to a test over loopback HTTP and lets the test wait for
 * thumbnails that background tasks fetch from there. Serve picks its reply by path prefix;
 * PumpThumbnails drives Update until the test's condition holds.
 */
#include "internal/ui2/testing/banner_server.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "internal/ui2/thumbnails.h"

namespace ui2 {
namespace {

http::testing::Reply Serve(const http::testing::ReceivedRequest& r) {
  if (r.Target.starts_with("/hang/")) return {.Hang = true};
  if (r.Target.starts_with("/banners/")) {
    // The prefix "/banners/" is 9 characters, so "/banners/sky.png" opens
    // testdata/banners/sky.png. A name that cannot be opened falls through to the 404.
    std::ifstream file("testdata/banners/" + r.Target.substr(9), std::ios::binary);
    if (file) return {.Body = std::string(std::istreambuf_iterator<char>(file), {})};
  }
  return {.Status = 404, .Reason = "Not Found"};
}

}  // namespace

BannerWeb::BannerWeb() : Server(Serve) {}

size_t BannerWeb::RequestsFor(std::string_view name) const {
  size_t n = 0;
  // Each comparison adds 0 or 1.
  for (const auto& r : Server.Requests()) n += r.Target == "/banners/" + std::string(name);
  return n;
}

bool PumpThumbnails(Thumbnails& thumbnails, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    thumbnails.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace ui2
