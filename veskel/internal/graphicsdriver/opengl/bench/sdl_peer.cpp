// The peer of draw_bench.cpp: the same scene drawn by SDL2's OpenGL
// renderer with its draw batching on, in a window of the same size.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include "veskel/internal/graphicsdriver/opengl/bench/scene.h"

namespace veskel::graphicsdriver::opengl::bench {
namespace {

// Each run builds its own window, renderer and atlas and tears them down again at the end. The
// name is a key as well: main in draw_bench.cpp looks up "BM_SDL2Renderer" to find the figure it
// divides by.
void BM_SDL2Renderer(benchmark::State& state) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  // The hints are set before SDL_CreateRenderer, which reads them as it picks and sets up the
  // renderer.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  // Naming a driver turns batching off unless it is asked for.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_Window* window = SDL_CreateWindow("sdl2", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWindowWidth,
                                        kWindowHeight, SDL_WINDOW_OPENGL);
  // A failed step leaves null and the next steps pass it on, so testing the atlas alone covers
  // window, renderer and texture.
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  // ABGR8888 names a packed 32-bit value; on a little-endian machine its bytes lie in memory as R,
  // G, B, A, the order AtlasPixels writes.
  SDL_Texture* atlas =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kAtlasSize, kAtlasSize)
               : nullptr;
  if (atlas == nullptr) {
    state.SkipWithError(SDL_GetError());
  } else {
    const std::vector<uint8_t> pixels = AtlasPixels();
    // The pitch is in bytes: 2048 pixels of 4 bytes make 8192 a row.
    SDL_UpdateTexture(atlas, nullptr, pixels.data(), kAtlasSize * 4);
    SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
    const std::vector<Sprite> sprites = Sprites();

    auto frame = [&] {
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
      SDL_RenderClear(renderer);
      for (const Sprite& s : sprites) {
        const SDL_Rect src{s.srcX, s.srcY, kSpriteSize, kSpriteSize};
        const SDL_Rect dst{s.dstX, s.dstY, kSpriteSize, kSpriteSize};
        SDL_RenderCopy(renderer, atlas, &src, &dst);
      }
      SDL_RenderPresent(renderer);
    };
    for (int i = 0; i < kWarmUpFrames; i++) frame();
    for (auto _ : state) frame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  }
  // Runs after a failed setup too, hence the null tests; the texture goes before its renderer, and
  // the renderer before its window.
  if (atlas) SDL_DestroyTexture(atlas);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
}

BENCHMARK(BM_SDL2Renderer)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(kTimedFrames);

}  // namespace
}  // namespace veskel::graphicsdriver::opengl::bench
