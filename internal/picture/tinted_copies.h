// TintedCopies: copies of picture images drawn once through a still colour
// matrix, which pictures with a tint that mixes channels draw from instead
// of applying the matrix at every draw. A copy is kept per image (the image
// itself, so that another language's or folder's image of the same name
// has its own) and matrix; the least recently used goes beyond the
// capacity.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "base/lru.h"

namespace veskel {
class ColorM;
class Image;
}  // namespace veskel

namespace picture {

class TintedCopies {
 public:
  static constexpr size_t Capacity = 100;

  TintedCopies() : cache_(Capacity) {}

  // The copy of the whole image through the matrix, made now if not kept.
  std::shared_ptr<veskel::Image> Get(const std::shared_ptr<veskel::Image>& image, const veskel::ColorM& colorM);
  size_t Size() const { return cache_.Size(); }

 private:
  struct Key {
    std::shared_ptr<veskel::Image> Image;  // kept alive while its copy is
    std::array<double, 20> ColorM;         // row by row, the translation last
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };

  base::LRU<Key, std::shared_ptr<veskel::Image>, KeyHash> cache_;
};

// Whether the matrix only scales the channels: every entry off the
// diagonal (translation included) is exactly 0.
bool IsDiagonal(const veskel::ColorM& colorM);

}  // namespace picture
