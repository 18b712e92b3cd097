/*
 * Fetches and decodes banners on background tasks and turns them into engine images on the frame
 * loop. Tasks touch only the arrived_ queue, under its mutex; entries_ needs no lock because only
 * Request and Update use it.
 */
#include "internal/ui2/thumbnails.h"

#include "internal/http/http.h"
#include "internal/ui2/banner.h"
#include "veskel/image.h"

namespace ui2 {

// Cancelling comes first because tasks_, destroyed right after this body, waits for its tasks;
// otherwise that wait could last as long as the fetches.
Thumbnails::~Thumbnails() { ctx_.Cancel(); }

void Thumbnails::Request(const std::string& url, int64_t width, int64_t height, Ready ready) {
  const Key key{url, width, height};
  Entry& entry = entries_[key];
  if (entry.Known) {
    ready(entry.Image);
    return;
  }
  entry.Waiting.push_back(std::move(ready));
  // The first request for a key makes the size 1 and starts the task; a second makes it 2 and just
  // waits.
  if (entry.Waiting.size() > 1) return;  // fetching already
  tasks_.Go([this, key] {
    std::optional<veskel::RGBAImage> picture;
    if (base::Result<std::vector<uint8_t>> body = client_.Fetch(ctx_, std::get<0>(key))) {
      if (base::Result<veskel::RGBAImage> decoded = DecodeBanner(*body)) picture = std::move(*decoded);
    }
    std::lock_guard lock(arrivedMutex_);
    // A failure is queued too, with no picture, so Update can answer null and remember it.
    arrived_.push_back({key, std::move(picture)});
  });
}

void Thumbnails::Update() {
  std::deque<Arrival> arrived;
  {
    std::lock_guard lock(arrivedMutex_);
    // Swapping keeps the lock short: images are made and callbacks run without it.
    arrived.swap(arrived_);
  }
  for (Arrival& a : arrived) {
    Entry& entry = entries_[a.What];
    entry.Known = true;
    if (a.Picture) entry.Image = MakeImage(*a.Picture, std::get<1>(a.What), std::get<2>(a.What));
    std::vector<Ready> waiting;
    // Known is already set and the list emptied, so a callback may request the same key again and
    // is answered at once, without altering the list being walked.
    waiting.swap(entry.Waiting);
    const std::shared_ptr<veskel::Image> image = entry.Image;
    for (Ready& ready : waiting) ready(image);
  }
}

std::shared_ptr<veskel::Image> Thumbnails::MakeImage(const veskel::RGBAImage& picture, int64_t width, int64_t height) {
  std::shared_ptr<veskel::Image> decoded = veskel::NewImageFromImage(picture);
  const int64_t iw = picture.Bounds().Dx(), ih = picture.Bounds().Dy();
  if (iw == width && ih == height) return decoded;
  const ThumbnailPlacement place = PlaceThumbnail(iw, ih, width, height);
  std::shared_ptr<veskel::Image> thumbnail = veskel::NewImage(width, height);
  veskel::DrawImageOptions op;
  // Scaling precedes translation, so TX and TY are in thumbnail pixels.
  op.GeoM.Scale(place.Scale, place.Scale);
  op.GeoM.Translate(place.TX, place.TY);
  op.Filter = veskel::FilterLinear;
  thumbnail->DrawImage(*decoded, &op);
  // Only the scaled image is kept.
  decoded->Dispose();
  return thumbnail;
}

}  // namespace ui2
