// SDL2's side of the sprite benchmark: its OpenGL renderer with batching
// on, the 64 pictures on one texture, one window kept for every case. It
// composes as the engine does: the sprites into a target texture of the
// screen's size, that scaled (linear) to the window.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include "veskel/bench/sprites.h"

namespace veskel::bench {
namespace {

struct Peer {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  const char* error = nullptr;
};

// Made at the first case and kept to the end of the run: a window made
// after another was destroyed is what failed now and then.
Peer& ThePeer() {
  static Peer peer = [] {
    Peer p;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      p.error = SDL_GetError();
      return p;
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    p.window = SDL_CreateWindow("sdl2", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWindowWidth, kWindowHeight,
                                SDL_WINDOW_OPENGL);
    if (p.window) p.renderer = SDL_CreateRenderer(p.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!p.renderer) p.error = SDL_GetError();
    return p;
  }();
  return peer;
}

}  // namespace

void BM_SDL2(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int side = static_cast<int>(state.range(1));
  Peer& peer = ThePeer();
  if (peer.error) {
    state.SkipWithError(peer.error);
    return;
  }
  const int grid = 8;
  SDL_Texture* atlas = SDL_CreateTexture(peer.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                         grid * side, grid * side);
  if (!atlas) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  for (int p = 0; p < kPictures; ++p) {
    const SDL_Rect r{p % grid * side, p / grid * side, side, side};
    const std::vector<uint8_t> pix = PicturePixels(p, side);
    SDL_UpdateTexture(atlas, &r, pix.data(), side * 4);
  }
  SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
  SDL_Texture* screen = SDL_CreateTexture(peer.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET,
                                          kScreenWidth, kScreenHeight);
  if (!screen) {
    state.SkipWithError(SDL_GetError());
    SDL_DestroyTexture(atlas);
    return;
  }
  SDL_SetTextureScaleMode(screen, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(screen, SDL_BLENDMODE_NONE);
  std::vector<Sprite> sprites = Sprites(n, side);

  auto frame = [&] {
    Move(sprites, side);
    SDL_SetRenderTarget(peer.renderer, screen);
    SDL_SetRenderDrawColor(peer.renderer, 0, 0, 0, 0);
    SDL_RenderClear(peer.renderer);
    for (const Sprite& s : sprites) {
      const SDL_Rect src{s.picture % grid * side, s.picture / grid * side, side, side};
      const SDL_FRect dst{s.x, s.y, static_cast<float>(side), static_cast<float>(side)};
      SDL_RenderCopyF(peer.renderer, atlas, &src, &dst);
    }
    // The screen fills the window (the same aspect): no bars to clear.
    SDL_SetRenderTarget(peer.renderer, nullptr);
    SDL_RenderCopy(peer.renderer, screen, nullptr, nullptr);
    SDL_RenderPresent(peer.renderer);
  };
  for (int i = 0; i < kWarmUpFrames; ++i) frame();
  int64_t cpu = 0, processCPU = 0;
  for (auto _ : state) {
    const int64_t t0 = ThreadCPUNanos();
    const int64_t p0 = ProcessCPUNanos();
    frame();
    cpu += ThreadCPUNanos() - t0;
    processCPU += ProcessCPUNanos() - p0;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["cpu_ms"] = static_cast<double>(cpu) / 1e6 / static_cast<double>(state.iterations());
  state.counters["proc_ms"] = static_cast<double>(processCPU) / 1e6 / static_cast<double>(state.iterations());
  SDL_DestroyTexture(screen);
  SDL_DestroyTexture(atlas);
}

}  // namespace veskel::bench
