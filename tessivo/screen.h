// The sprite drawer: draws one laid-out sprite onto an engine image with its
// node's world transform, colour shift, opacity and blend kind. One drawer
// serves every animation of a manager; it keeps nothing between calls.
//
//   tessivo::Screen screen;
//   for (const tessivo::Sprite& s : sorted) screen.DrawTessivoSprite(*dst, images, s, mapX, mapY);
#pragma once

#include <memory>
#include <string_view>

#include "tessivo/node.h"
#include "veskel/image.h"

namespace tessivo {

// The host's images: the engine image a sprite's image id names.
class VeskelAssetInterface {
 public:
  virtual ~VeskelAssetInterface() = default;
  virtual std::shared_ptr<veskel::Image> GetImage(std::string_view id) = 0;
};

// The options a sprite is drawn with, before its cell is cut out.
veskel::DrawImageOptions SpriteDrawOptions(const Sprite& sprite, double offsetX, double offsetY);

class Screen {
 public:
  // Draws the sprite's cell with (offsetX, offsetY) added to its
  // translation; a sprite of opacity 0 or without an image id draws nothing.
  void DrawTessivoSprite(veskel::Image& dst, VeskelAssetInterface& images, const Sprite& sprite, double offsetX,
                         double offsetY);
};

}  // namespace tessivo
