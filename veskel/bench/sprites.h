// The scene both sides of the sprite benchmark draw each frame: n moving
// sprites of s x s pixels over a cleared 960 x 540 screen, each one of 64
// sprite pictures that share one texture; the screen then scaled to the
// 1280 x 720 window and presented with vsync off.
#pragma once

#include <cstdint>
#include <cstddef>
#include <vector>

namespace benchmark {
class State;
}

namespace veskel::bench {

inline constexpr int kWindowWidth = 1280;
inline constexpr int kWindowHeight = 720;
// The game's screen, where the sprites move.
inline constexpr int kScreenWidth = 960;
inline constexpr int kScreenHeight = 540;
// Sprite pictures, in an 8 x 8 grid on the shared texture.
inline constexpr int kPictures = 64;
inline constexpr int kWarmUpFrames = 10;
inline constexpr int kTimedFrames = 30;

struct Sprite {
  float x, y, vx, vy;
  int picture;
};

// The same start and motion on both sides, from a fixed sequence.
inline std::vector<Sprite> Sprites(int n, int side) {
  std::vector<Sprite> sprites;
  uint32_t state = 12345;
  auto next = [&state](int bound) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(bound));
  };
  for (int i = 0; i < n; ++i) {
    sprites.push_back({static_cast<float>(next(kScreenWidth - side)), static_cast<float>(next(kScreenHeight - side)),
                       static_cast<float>(next(7) - 3) + 0.5f, static_cast<float>(next(7) - 3) + 0.5f,
                       next(kPictures)});
  }
  return sprites;
}

// One step of motion, bouncing off the screen's edges.
inline void Move(std::vector<Sprite>& sprites, int side) {
  for (Sprite& s : sprites) {
    s.x += s.vx;
    s.y += s.vy;
    if (s.x < 0 || s.x > kScreenWidth - side) s.vx = -s.vx;
    if (s.y < 0 || s.y > kScreenHeight - side) s.vy = -s.vy;
  }
}

// Picture p's RGBA bytes, premultiplied: an opaque tile of its own colour
// with a transparent border of 2 pixels (1 for 8-pixel sprites).
inline std::vector<uint8_t> PicturePixels(int p, int side) {
  std::vector<uint8_t> pix(static_cast<size_t>(side) * side * 4);
  const int border = side >= 16 ? 2 : 1;
  for (int y = border; y < side - border; ++y) {
    for (int x = border; x < side - border; ++x) {
      uint8_t* q = &pix[(static_cast<size_t>(y) * side + x) * 4];
      q[0] = static_cast<uint8_t>(p * 4);
      q[1] = static_cast<uint8_t>(255 - p * 3);
      q[2] = static_cast<uint8_t>((x * 8) ^ (y * 8));
      q[3] = 255;
    }
  }
  return pix;
}

// SDL2's side of a case (state.range(0) sprites of state.range(1) pixels).
void BM_SDL2(benchmark::State& state);

// CPU time in nanoseconds of the calling thread and of the whole process
// (every thread, llvmpipe's rasteriser threads included).
int64_t ThreadCPUNanos();
int64_t ProcessCPUNanos();

}  // namespace veskel::bench
