// The store's images: decoded from the archive's PNG files into engine
// images once, then kept. The rest of the store (assets.cpp) needs no
// engine, so the archive fuzz target builds without one.
#include <memory>
#include <string>
#include <string_view>

#include "base/fatal.h"
#include "internal/assets/assets.h"
#include "internal/assets/names.h"
#include "internal/assets/png.h"
#include "internal/gamelog/gamelog.h"
#include "veskel/image.h"

namespace assets {

// There are three outcomes: an image, an error when decoding fails, and a null pointer without an
// error when the archive lacks the path. Callers must check for null as well as for the error.
base::Result<std::shared_ptr<veskel::Image>> Store::LoadImage(const std::string& path) {
  if (auto cached = images_.find(path); cached != images_.end()) return cached->second;
  if (auto failed = failedImages_.find(path); failed != failedImages_.end()) return base::Fail(failed->second);
  auto it = assets_.find(path);
  if (it == assets_.end()) return nullptr;
  base::Result<veskel::RGBAImage> decoded = DecodePNG(it->second);
  if (!decoded) {
    const base::Error failed = base::Fail("assets: image decode error: %s, %w", path, decoded.error()).error();
    gamelog::Print(failed.Message());
    // The failure is kept by path like an image, so later lookups return it above without decoding
    // or logging again.
    failedImages_.emplace(path, failed);
    return base::Fail(failed);
  }
  std::shared_ptr<veskel::Image> image = veskel::NewImageFromImage(*decoded);
  images_[path] = image;
  return image;
}

std::shared_ptr<veskel::Image> Store::GetImage(std::string_view path) {
  // Only a null result falls through to the images folder. A damaged file in the alternative
  // folder stops the program even if images has a good one.
  if (!altImageDir_.empty()) {
    base::Result<std::shared_ptr<veskel::Image>> image = LoadImage(JoinPath(altImageDir_, path));
    if (!image) base::Fatal(image.error().Message());
    if (*image) return *image;
  }
  const std::string joined = JoinPath(ImagesFolder, path);
  base::Result<std::shared_ptr<veskel::Image>> image = LoadImage(joined);
  if (!image) base::Fatal(image.error().Message());
  if (!*image) base::Fatalf("assets: image not found: %s", joined);
  return *image;
}

std::shared_ptr<veskel::Image> Store::GetIconImage(std::string_view name) {
  // "key.png" becomes "icons/key.png" and then "images/icons/key.png", after the alternative
  // folder has been tried.
  return GetImage("icons/" + std::string(name));
}

// The path is resolved anew on each call, so a change of language or device can pick another file,
// while the cache is keyed by the resolved path.
base::Result<std::shared_ptr<veskel::Image>> Store::GetLocalizedImage(std::string_view key) {
  std::optional<std::string> path = LocalizedImagePath(key);
  if (!path) return base::Fail("assets: GetLocalizedImage() image not found: %s", key);
  return LoadImage(*path);
}

}  // namespace assets
