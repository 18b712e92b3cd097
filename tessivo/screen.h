// The sprite drawer: draws one laid-out sprite onto an engine image with its
// node's world transform, colour shift, opacity and blend kind. One drawer
// serves every animation of a manager. Between calls it keeps only the cells
// (sub-images) it cut lately, which changes nothing that is drawn.
//
//   tessivo::Screen screen;
//   screen.DrawTessivoSprites(*dst, images, sorted, mapX, mapY);
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "tessivo/node.h"
#include "veskel/image.h"

namespace tessivo {

// The host's images: the engine image a sprite's image id names, or null
// when there is none. The host keeps the image alive while a draw call that
// asked for it runs; the drawer holds an image itself only through the cells
// it keeps.
class VeskelAssetInterface {
 public:
  virtual ~VeskelAssetInterface() = default;
  virtual veskel::Image* GetImage(std::string_view id) = 0;
};

// The options a sprite is drawn with, before its cell is cut out.
veskel::DrawImageOptions SpriteDrawOptions(const Sprite& sprite, double offsetX, double offsetY);

class Screen {
 public:
  // Draws the sprite's cell with (offsetX, offsetY) added to its
  // translation; a sprite of opacity 0, without an image id or whose image
  // the host does not have draws nothing.
  void DrawTessivoSprite(veskel::Image& dst, VeskelAssetInterface& images, const Sprite& sprite, double offsetX,
                         double offsetY);
  // Draws the sprites in list order, each as DrawTessivoSprite draws it.
  // The host is asked for an image once for a run of sprites of one id,
  // whose cells the engine draws together, and the nodes of the sprites a
  // little ahead are fetched into the cache.
  void DrawTessivoSprites(veskel::Image& dst, VeskelAssetInterface& images, std::span<const Sprite> sprites,
                          double offsetX, double offsetY);

  // A kept cell is let go within this many draws once only the drawer
  // holds its image.
  static constexpr uint64_t SweepDraws = 1024;

 private:
  // A sub-image is a view of its image, so one cut earlier from the same
  // image and rectangle draws the same as a new one; cutting one per sprite
  // per frame costs an allocation each.
  struct Cell {
    const veskel::Image* image = nullptr;  // with `owner`, the image it was cut from
    std::weak_ptr<veskel::Image> owner;
    veskel::Rectangle rect;
    std::shared_ptr<veskel::Image> sub;
  };
  // The kept cell, held by the drawer until it is cut anew; null when the
  // engine cuts none.
  veskel::Image* CellOf(veskel::Image& source, const veskel::Rectangle& rect);
  void Draw(veskel::Image& dst, veskel::Image* source, const Sprite& sprite, double offsetX, double offsetY);
  void Sweep();

  std::array<Cell, 256> cells_;
  // Makes what emplace_back() adds without arguments by default
  // initialization. Every member of a draw has its initial value, and the
  // value initialization of a plain emplace_back() first zeroes the whole
  // draw, one call for each sprite.
  template <class T>
  struct DefaultInitAllocator : std::allocator<T> {
    template <class U>
    void construct(U* at) {
      ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
      ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
  };
  // The draws of DrawTessivoSprites not yet handed to the engine; kept for
  // its capacity.
  std::vector<veskel::CellDraw, DefaultInitAllocator<veskel::CellDraw>> run_;
  uint64_t draws_ = 0;
};

}  // namespace tessivo
