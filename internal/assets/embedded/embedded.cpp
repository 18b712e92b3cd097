/*
 * Finds files in a table built into the program and turns the PNG ones into engine images. Get
 * builds the path from the name, reads the bytes through ReadFile, decodes them and keeps the
 * image for later calls. Its cache has no lock, so calls must stay on one thread.
 */
#include "internal/assets/embedded/embedded.h"

#include <functional>
#include <map>
#include <string>

#include "base/fatal.h"
#include "internal/assets/embedded/files.h"
#include "internal/assets/png.h"
#include "veskel/image.h"

namespace embedded {

base::Result<std::span<const unsigned char>> ReadFile(std::string_view path) {
  for (size_t i = 0; i < FileCount; i++) {
    if (Files[i].Path == path) return Files[i].Bytes;
  }
  return base::Fail("open %s: file does not exist", path);
}

std::shared_ptr<veskel::Image> Get(std::string_view name) {
  // std::less<> lets find take the string_view as it is, without building a string for each hit.
  static std::map<std::string, std::shared_ptr<veskel::Image>, std::less<>> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  const std::string path = "images/" + std::string(name) + ".png";
  base::Result<std::span<const unsigned char>> bytes = ReadFile(path);
  if (!bytes) base::Fatalf("embedded: ReadFile error: %s: %v", path, bytes.error());
  base::Result<veskel::RGBAImage> decoded = assets::DecodePNG(*bytes);
  if (!decoded) base::Fatalf("embedded: decode error: %s: %v", path, decoded.error());
  std::shared_ptr<veskel::Image> image = veskel::NewImageFromImage(*decoded);
  cache.emplace(std::string(name), image);
  return image;
}

}  // namespace embedded
