// The engine's side of the sprite scene (sprites.h): its 64 pictures as
// engine images and one frame's drawing of the sprites, shared by the
// benchmark programs that draw it through RunGame.
#pragma once

#include <memory>
#include <vector>

#include "veskel/bench/sprites.h"
#include "veskel/image.h"
#include "veskel/readable.h"

namespace veskel::bench {

inline std::vector<std::shared_ptr<Image>> NewPictures(int side) {
  std::vector<std::shared_ptr<Image>> pictures;
  for (int p = 0; p < kPictures; ++p) {
    RGBAImage img(PicturePixels(p, side), 4 * side, {0, 0, side, side});
    pictures.push_back(NewImageFromImage(img));
  }
  return pictures;
}

// Moves the sprites one step and draws each at its place.
inline void DrawSprites(Image& screen, std::vector<Sprite>& sprites, int side,
                        const std::vector<std::shared_ptr<Image>>& pictures) {
  Move(sprites, side);
  DrawImageOptions op;
  for (const Sprite& s : sprites) {
    op.GeoM.Reset();
    op.GeoM.Translate(s.x, s.y);
    screen.DrawImage(*pictures[static_cast<size_t>(s.picture)], &op);
  }
}

}  // namespace veskel::bench
