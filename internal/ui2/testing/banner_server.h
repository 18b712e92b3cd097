// Test support: the web as the banner thumbnails see it in a test: a
// loopback server that serves the pictures of testdata/banners at
// "/banners/<name>" (anything else: 404; "/hang/...": never answered),
// and a client over the real transport without a disk cache.
//
//   ui2::BannerWeb web;
//   ui2::Thumbnails thumbnails(web.Client);
//   thumbnails.Request(web.URL("sky_640x460.png"), 320, 230, ...);
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "internal/http/curl_transport.h"
#include "internal/http/http.h"
#include "internal/http/testing/loopback_server.h"

namespace ui2 {

class Thumbnails;

struct BannerWeb {
  BannerWeb();
  // The address of a picture of testdata/banners.
  std::string URL(std::string_view name) const { return Server.URL("/banners/" + std::string(name)); }
  // The number of requests for that address so far.
  size_t RequestsFor(std::string_view name) const;

  http::testing::LoopbackServer Server;
  http::CurlTransport Transport;
  http::SystemClock Clock;
  http::Client Client{Transport, Clock, nullptr};
};

// Runs the thumbnails' Update, as frames would, until `done` says so or a
// bound of time has passed; false then. A frame must be open.
bool PumpThumbnails(Thumbnails& thumbnails, const std::function<bool()>& done);

}  // namespace ui2
