/*
 * Keeps pictures with a fixed colour matrix cheap to draw: Get looks up a key of image and matrix,
 * and on a miss draws the image once through the matrix into a new one. IsDiagonal tells callers
 * whether a matrix mixes channels or adds a translation.
 */
#include "internal/picture/tinted_copies.h"

#include <functional>

#include "veskel/colorm.h"
#include "veskel/image.h"

namespace picture {
namespace {

std::array<double, 20> Entries(const veskel::ColorM& colorM) {
  std::array<double, 20> entries{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 5; ++j) entries[static_cast<size_t>(i * 5 + j)] = colorM.Element(i, j);
  }
  return entries;
}

}  // namespace

size_t TintedCopies::KeyHash::operator()(const Key& key) const {
  // Hashes the address, matching the pointer comparison of Key's equality. The key's shared_ptr
  // keeps that address from being reused while the entry lives.
  size_t h = std::hash<const veskel::Image*>()(key.Image.get());
  for (double entry : key.ColorM) h = h * 1000003u ^ std::hash<double>()(entry);
  return h;
}

std::shared_ptr<veskel::Image> TintedCopies::Get(const std::shared_ptr<veskel::Image>& image,
                                                 const veskel::ColorM& colorM) {
  if (!image) return nullptr;
  Key key{image, Entries(colorM)};
  if (std::shared_ptr<veskel::Image>* copy = cache_.Get(key)) return *copy;
  const auto [w, h] = image->Size();
  std::shared_ptr<veskel::Image> copy = veskel::NewImage(w, h);
  veskel::DrawImageOptions op;
  op.ColorM = colorM;
  copy->DrawImage(*image, &op);
  cache_.Put(std::move(key), copy);
  return copy;
}

// Column 4, the translation, never equals a row index, so it is always checked.
bool IsDiagonal(const veskel::ColorM& colorM) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 5; ++j) {
      // A NaN is not 0.
      if (i != j && !(colorM.Element(i, j) == 0)) return false;
    }
  }
  return true;
}

}  // namespace picture
