// The start-up peer of the engine demo (veskel_demo): a minimal SDL2
// program that opens a 1280 x 720 OpenGL window, draws the demo's picture
// (left half red, right half blue, a white square in the top-left corner, a
// green band along the bottom) at the demo's logical size 960 x 540 scaled
// to the window, presents it and exits. Both are timed as whole processes,
// one after the other, for the time to the first visible frame and the
// memory they take:
//   veskel_sdl_window --frames 1      against      veskel_demo --frames 1
// "--frames N" presents N frames with vsync (the default 1).
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int WindowWidth = 1280;
constexpr int WindowHeight = 720;
constexpr int LogicalWidth = 960;
constexpr int LogicalHeight = 540;

void Fill(SDL_Renderer* renderer, int x0, int y0, int x1, int y1, Uint8 r, Uint8 g, Uint8 b) {
  SDL_SetRenderDrawColor(renderer, r, g, b, 255);
  const SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
  SDL_RenderFillRect(renderer, &rect);
}

}  // namespace

int main(int argc, char** argv) {
  long frames = 1;
  if (argc == 3 && std::strcmp(argv[1], "--frames") == 0) frames = std::strtol(argv[2], nullptr, 10);
  if (frames < 1 || (argc != 1 && argc != 3)) {
    std::fprintf(stderr, "usage: veskel_sdl_window [--frames N]\n");
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  SDL_Window* window = SDL_CreateWindow("Veskel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WindowWidth,
                                        WindowHeight, SDL_WINDOW_OPENGL);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (renderer == nullptr) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    return 1;
  }
  SDL_RenderSetLogicalSize(renderer, LogicalWidth, LogicalHeight);
  bool quit = false;
  for (long i = 0; i < frames && !quit; i++) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) quit = true;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    const int w = LogicalWidth;
    const int h = LogicalHeight;
    Fill(renderer, 0, 0, w / 2, h, 255, 0, 0);
    Fill(renderer, w / 2, 0, w, h, 0, 0, 255);
    Fill(renderer, 0, 0, h / 5, h / 5, 255, 255, 255);
    Fill(renderer, 0, h - h / 10, w, h, 0, 255, 0);
    SDL_RenderPresent(renderer);
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
