// The pixels a restorable image knows of itself: rectangles of RGBA bytes,
// each with an optional 1-bit mask of the pixels it knows, later records
// winning over earlier ones (internal to the package).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace veskel::graphicscommand {
class Image;
}

namespace veskel::restorable {

// An integer rectangle: Min inclusive, Max exclusive.
struct Rect {
  int MinX = 0;
  int MinY = 0;
  int MaxX = 0;
  int MaxY = 0;

  int Width() const { return MaxX - MinX; }
  int Height() const { return MaxY - MinY; }
  bool Empty() const { return MinX >= MaxX || MinY >= MaxY; }
  bool Contains(int x, int y) const { return MinX <= x && x < MaxX && MinY <= y && y < MaxY; }
  // An empty rectangle lies inside every rectangle.
  bool In(const Rect& r) const;
  bool Overlaps(const Rect& r) const;
  Rect Intersect(const Rect& r) const;
  bool operator==(const Rect&) const = default;
};

using RGBA = std::array<uint8_t, 4>;

// Bytes that an upload references until the command queue has run it.
using SharedBytes = std::shared_ptr<const std::vector<uint8_t>>;

class PixelsRecords {
 public:
  // Replaces what is known of `rect` by `pix` (4 bytes a pixel, row after
  // row, exactly the rectangle's size); fatal on another length.
  void AddOrReplace(std::span<const uint8_t> pix, const Rect& rect);
  // Adds the pixels whose mask bit is set (1 bit a pixel, least significant
  // first): merged into the last overlapping record when it has the same
  // rectangle, else appended.
  void AddWithMask(std::span<const uint8_t> pix, std::span<const uint8_t> mask, const Rect& rect);
  // Forgets `rect`: records inside it go, the others have its part zeroed.
  void Clear(const Rect& rect);
  // The last record's pixel at (x, y), or nothing when no record knows it.
  std::optional<RGBA> At(int x, int y) const;
  // One buffered upload per record, in order; `keep` collects the bytes
  // the uploads reference.
  void Apply(graphicscommand::Image& image, std::vector<SharedBytes>& keep) const;
  bool empty() const { return records_.empty(); }

 private:
  struct Record {
    Rect rect;
    std::shared_ptr<std::vector<uint8_t>> pix;
    // Empty: every pixel of the rectangle is known.
    std::shared_ptr<std::vector<uint8_t>> mask;
  };
  std::vector<Record> records_;
};

// Bit k % 8 of byte k / 8.
inline bool MaskBit(std::span<const uint8_t> mask, size_t k) { return (mask[k / 8] >> (k % 8)) & 1; }

}  // namespace veskel::restorable
