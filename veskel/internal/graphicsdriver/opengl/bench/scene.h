// The scene both benchmark sides draw each frame: 10,000 sprites of 32 x 32
// pixels, each a tile of one 2048 x 2048 atlas texture, at fixed positions
// in a 1280 x 720 window, over a cleared screen, then presented.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace veskel::graphicsdriver::opengl::bench {

inline constexpr int kWindowWidth = 1280;
inline constexpr int kWindowHeight = 720;
inline constexpr int kAtlasSize = 2048;
inline constexpr int kSpriteSize = 32;
inline constexpr int kSprites = 10000;
// Frames drawn before timing starts (shader compilation, first uploads).
inline constexpr int kWarmUpFrames = 10;
// Frames timed per run.
inline constexpr int kTimedFrames = 30;

struct Sprite {
  int srcX, srcY;  // top-left of the tile in the atlas
  int dstX, dstY;  // top-left on the screen
};

// The same sprites on both sides, from a fixed pseudo-random sequence.
inline std::vector<Sprite> Sprites() {
  std::vector<Sprite> sprites;
  uint32_t state = 12345;
  auto next = [&state](int bound) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(bound));
  };
  constexpr int kTiles = kAtlasSize / kSpriteSize;
  for (int i = 0; i < kSprites; i++) {
    Sprite s{};
    s.srcX = next(kTiles) * kSpriteSize;
    s.srcY = next(kTiles) * kSpriteSize;
    s.dstX = next(kWindowWidth - kSpriteSize);
    s.dstY = next(kWindowHeight - kSpriteSize);
    sprites.push_back(s);
  }
  return sprites;
}

// The atlas's RGBA bytes: opaque tiles of varied colours with a
// transparent border of 2 pixels, premultiplied (so straight as well).
inline std::vector<uint8_t> AtlasPixels() {
  std::vector<uint8_t> p(static_cast<size_t>(kAtlasSize) * kAtlasSize * 4);
  for (int y = 0; y < kAtlasSize; y++) {
    for (int x = 0; x < kAtlasSize; x++) {
      uint8_t* q = &p[(static_cast<size_t>(y) * kAtlasSize + x) * 4];
      const int tx = x % kSpriteSize;
      const int ty = y % kSpriteSize;
      if (tx < 2 || ty < 2 || tx >= kSpriteSize - 2 || ty >= kSpriteSize - 2) continue;
      q[0] = static_cast<uint8_t>(x / kSpriteSize * 4);
      q[1] = static_cast<uint8_t>(y / kSpriteSize * 4);
      q[2] = static_cast<uint8_t>((tx * 8) ^ (ty * 8));
      q[3] = 255;
    }
  }
  return p;
}

}  // namespace veskel::graphicsdriver::opengl::bench
