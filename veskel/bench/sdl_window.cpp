// The start-up peer of the engine demo (veskel_demo): a minimal SDL2
// program that opens a 1280 x 720 OpenGL window, draws the demo's picture
// (left half red, right half blue, a white square in the top-left corner, a
// green band along the bottom) at the demo's logical size 960 x 540 scaled
// to the window, presents it and exits. Both are timed as whole processes,
// one after the other, for the time to the first visible frame and the
// memory they take:
//   veskel_sdl_window --frames 1      against      veskel_demo --frames 1
// "--frames N" presents N frames with vsync (the default 1).
//
// "--idle" is the peer of an idle game screen (main/idle_measure.py): each
// frame draws the picture, as a 960 x 540 texture, into a 960 x 540 target,
// scales that (linear) to the window and presents it, 60 frames a second
// (vsync asked for, and the frames paced on the monotonic clock where the
// swap does not wait, as the engine paces them), until it is ended. At each
// SIGUSR1 it prints the count of frames presented so far.
//
// "--still" is the peer of an idle screen whose redraws are held (the game
// draws the same frame again and the engine, seeing nothing changed, sends
// none of it down): the picture is drawn into the target once, and each
// frame only scales that target to the window and presents it, paced and
// counted as "--idle" is.
#include <SDL2/SDL.h>
#include <time.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

volatile std::sig_atomic_t countAsked = 0;
volatile std::sig_atomic_t ended = 0;

// The demo's picture as RGBA bytes.
std::vector<Uint8> Picture() {
  std::vector<Uint8> pix(static_cast<size_t>(LogicalWidth) * LogicalHeight * 4);
  for (int y = 0; y < LogicalHeight; ++y) {
    for (int x = 0; x < LogicalWidth; ++x) {
      Uint8* p = &pix[(static_cast<size_t>(y) * LogicalWidth + x) * 4];
      const bool white = x < LogicalHeight / 5 && y < LogicalHeight / 5;
      const bool green = y >= LogicalHeight - LogicalHeight / 10;
      p[0] = white || (!green && x < LogicalWidth / 2) ? 255 : 0;
      p[1] = white || green ? 255 : 0;
      p[2] = white || (!green && x >= LogicalWidth / 2) ? 255 : 0;
      p[3] = 255;
    }
  }
  return pix;
}

// The idle loop of "--idle" (redraw: the target drawn anew each frame) and
// "--still" (the target drawn once).
int Idle(SDL_Renderer* renderer, bool redraw) {
  std::signal(SIGUSR1, [](int) { countAsked = 1; });
  std::signal(SIGTERM, [](int) { ended = 1; });
  SDL_Texture* picture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, LogicalWidth, LogicalHeight);
  SDL_Texture* target =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, LogicalWidth, LogicalHeight);
  if (!picture || !target) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    return 1;
  }
  const std::vector<Uint8> pix = Picture();
  SDL_UpdateTexture(picture, nullptr, pix.data(), LogicalWidth * 4);
  SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(target, SDL_ScaleModeLinear);
  const auto drawTarget = [&] {
    SDL_SetRenderTarget(renderer, target);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, picture, nullptr, nullptr);
  };
  if (!redraw) drawTarget();
  constexpr long Interval = 1000000000L / 60;
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  long frames = 0;
  while (!ended) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) ended = 1;
    }
    if (redraw) drawTarget();
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderCopy(renderer, target, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    ++frames;
    if (countAsked) {
      countAsked = 0;
      std::printf("frames %ld\n", frames);
      std::fflush(stdout);
    }
    deadline.tv_nsec += Interval;
    if (deadline.tv_nsec >= 1000000000L) {
      deadline.tv_nsec -= 1000000000L;
      deadline.tv_sec++;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec > deadline.tv_nsec)) {
      deadline = now;  // a late frame does not make the next ones hurry
    } else {
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
    }
  }
  SDL_DestroyTexture(target);
  SDL_DestroyTexture(picture);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  long frames = 1;
  const bool redrawing = argc == 2 && std::strcmp(argv[1], "--idle") == 0;
  const bool still = argc == 2 && std::strcmp(argv[1], "--still") == 0;
  const bool idle = redrawing || still;
  if (argc == 3 && std::strcmp(argv[1], "--frames") == 0) frames = std::strtol(argv[2], nullptr, 10);
  if (frames < 1 || (argc != 1 && argc != 3 && !idle)) {
    std::fprintf(stderr, "usage: veskel_sdl_window [--frames N | --idle | --still]\n");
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
      window ? SDL_CreateRenderer(window, -1,
                                  SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE)
             : nullptr;
  if (renderer == nullptr) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    return 1;
  }
  if (idle) {
    const int r = Idle(renderer, redrawing);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return r;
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
