// Thumbnails: the banner pictures of the news and other-games popups as
// engine images of exactly the size a popup needs, scaled to cover it and
// cropped in the centre, remembered for the rest of the run, success or
// failure: each address is fetched at most once per size.
//
// A request is fetched and decoded on a background task of the cache; the
// engine images are made on the frame loop, in Update (which the popups call
// every frame), where the waiting requests get their answer. So no task
// waits for a frame that may never come, and the cache's tasks end with it:
// it cancels their fetches and waits for them when it goes.
//
//   ui2::Thumbnails thumbnails(client);
//   thumbnails.Request(url, 320, 230, [view](auto image) { if (image) view->SetImage(image); });
//   // each frame:  thumbnails.Update();
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/task_group.h"
#include "internal/http/context.h"
#include "veskel/readable.h"

namespace http {
class Client;
}

namespace veskel {
class Image;
}

namespace ui2 {

class Thumbnails {
 public:
  // Null when the banner could not be fetched or decoded.
  using Ready = std::function<void(const std::shared_ptr<veskel::Image>& image)>;

  explicit Thumbnails(http::Client& client) : client_(client) {}
  ~Thumbnails();
  Thumbnails(const Thumbnails&) = delete;
  Thumbnails& operator=(const Thumbnails&) = delete;

  // Frame loop only. A known thumbnail is answered at once; otherwise from
  // a later Update.
  void Request(const std::string& url, int64_t width, int64_t height, Ready ready);
  // Frame loop only: makes the images of the banners decoded since the last
  // call and answers their requests.
  void Update();

 private:
  using Key = std::tuple<std::string, int64_t, int64_t>;
  struct Entry {
    bool Known = false;
    std::shared_ptr<veskel::Image> Image;
    std::vector<Ready> Waiting;
  };
  struct Arrival {
    Key What;
    std::optional<veskel::RGBAImage> Picture;
  };
  std::shared_ptr<veskel::Image> MakeImage(const veskel::RGBAImage& picture, int64_t width, int64_t height);

  http::Client& client_;
  // The frame loop's.
  std::map<Key, Entry> entries_;
  std::mutex arrivedMutex_;
  std::deque<Arrival> arrived_;
  http::Context ctx_;
  // Last: its tasks end before the rest goes.
  base::TaskGroup tasks_;
};

}  // namespace ui2
