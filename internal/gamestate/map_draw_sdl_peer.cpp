// SDL2's side of the map drawing's benchmark: its OpenGL renderer with
// batching on draws the busy room as the map drawing does, from one
// texture holding every image of the room: black, the bottom pictures, the
// three passes of tile layers (auto-tiles as four pieces) and characters
// sorted by their feet, the top pictures, all into a target texture of the
// map's size; that scaled by 3 into a texture of the screen's size with the
// tap marker over it; that scaled into the window; then presented. With a
// case argument of 1 the room moves by one map pixel to the right and back
// every frame.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <vector>

#include "internal/gamestate/map_draw_bench.h"
#include "internal/gamestate/testing/busy_room.h"
#include "internal/tileset/tileset.h"

namespace gamestate::bench {
namespace {

using testutil::BusyImage;
using testutil::BusyLayout;
using testutil::BusyRoom;

// error is null exactly when window and renderer are both usable, so callers test error alone
// before they touch the other two.
struct Peer {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  const char* error = nullptr;
};

// Made at the first run and kept to the end of the program.
Peer& ThePeer() {
  // The initialiser of a function-local static runs once, so the repeated benchmark runs share one
  // window and renderer. A failure is kept as well: later runs get the same error back and do not
  // try again.
  static Peer peer = [] {
    Peer p;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      p.error = SDL_GetError();
      return p;
    }
    // The hints have to be set before SDL_CreateRenderer, which reads them when it picks and sets
    // up the driver.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    // Asked for explicitly because SDL2 turns batching off by default once a render driver is
    // named by hint, as the line above does.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // With vertical sync on, the frame rate would be held to the display's refresh and not show
    // the cost of drawing.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    p.window = SDL_CreateWindow("sdl2 map", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, WindowWidth,
                                WindowHeight, SDL_WINDOW_OPENGL);
    // Without a window the renderer stays null, so the one check below catches the failure of
    // either call. SDL_RENDERER_TARGETTEXTURE is needed because each frame is first drawn into the
    // map and screen textures.
    if (p.window) p.renderer = SDL_CreateRenderer(p.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!p.renderer) p.error = SDL_GetError();
    return p;
  }();
  return peer;
}

// Where each image of the room lies on the one texture.
constexpr int AtlasSide = 512;
// Indexed like BusyRoom::Images(): entry i is where MakeAtlas uploads image i and where Copy looks
// for it. An image added to the room needs an entry here, and one that grows must not reach into
// its neighbour; image 0, for one, has 160 pixels of width before image 1 begins.
constexpr std::array<SDL_Point, 11> AtlasPlaces = {{{0, 0},
                                                   {160, 0},
                                                   {192, 0},
                                                   {240, 0},
                                                   {288, 0},
                                                   {0, 160},
                                                   {64, 160},
                                                   {128, 160},
                                                   {192, 160},
                                                   {256, 160},
                                                   {0, 192}}};

// Returns null if the texture cannot be made; otherwise the caller owns it and destroys it. Pixels
// are computed one by one through Colour, which is slow but happens before the timed loop.
SDL_Texture* MakeAtlas(SDL_Renderer* renderer) {
  SDL_Texture* atlas =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, AtlasSide, AtlasSide);
  if (!atlas) return nullptr;
  const std::vector<BusyImage>& images = BusyRoom::Images();
  for (size_t i = 0; i < images.size(); ++i) {
    const BusyImage& image = images[i];
    std::vector<uint8_t> pix(static_cast<size_t>(image.Width * image.Height * 4));
    for (int64_t y = 0; y < image.Height; ++y) {
      for (int64_t x = 0; x < image.Width; ++x) {
        const veskel::RGBA c = image.Colour(x, y);
        uint8_t* p = &pix[static_cast<size_t>((y * image.Width + x) * 4)];
        // ABGR8888 names the channels from the high byte of a 32-bit value down, so on a
        // little-endian machine the bytes lie in memory as R, G, B, A.
        p[0] = c.R;
        p[1] = c.G;
        p[2] = c.B;
        p[3] = c.A;
      }
    }
    const SDL_Rect r{AtlasPlaces[i].x, AtlasPlaces[i].y, static_cast<int>(image.Width), static_cast<int>(image.Height)};
    // The last argument is the length of a source row in bytes; pix holds this image alone, so it
    // is the image's width times 4 and not the atlas's.
    SDL_UpdateTexture(atlas, &r, pix.data(), static_cast<int>(image.Width * 4));
  }
  // Tiles, characters and pictures are laid over each other, so their transparent pixels must let
  // what is already drawn show through.
  SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
  return atlas;
}

// The passes of the busy room's tiles: the ground tileset's fifth row is
// "over", the pond an auto-tile.
bool OverCell(int64_t word) { return tileset::DecodeTile(word).Y == 4; }

// Draws into whatever render target is current, so the caller selects and clears it first.
// Renderer and atlas are borrowed and must outlive the object.
class Frame {
 public:
  Frame(SDL_Renderer* renderer, SDL_Texture* atlas) : renderer_(renderer), atlas_(atlas) {}

  // `shift`: the room's offset in map pixels.
  void DrawRoom(const BusyLayout& layout, int shift) {
    // Stored before anything is drawn, since Copy adds it to the x of every piece.
    shift_ = shift;
    for (const BusyLayout::Board& board : layout.Boards) {
      if (board.Layer == "bottom") DrawBoard(board);
    }
    for (const std::string_view pass : {"bottom", "middle", "top"}) {
      // Layers 0 and 1 belong to the bottom pass. Layers 2 and 3 are walked twice, in the middle
      // and the top pass, and DrawLayer picks the ordinary tiles that belong to each.
      const size_t first = pass == "bottom" ? 0 : 2;
      for (size_t layer = first; layer < first + 2; ++layer) DrawLayer(layout.Layers[layer], layer >= 2, pass);
      DrawFigures(layout, pass);
    }
    for (const BusyLayout::Board& board : layout.Boards) {
      if (board.Layer == "top") DrawBoard(board);
    }
  }

 private:
  // x and y are relative to the image, not to the atlas: for image 3 at (240, 0), x 16 and y 32
  // read from (256, 32). Size is the same on both sides, so nothing is scaled here.
  void Copy(size_t image, int x, int y, int w, int h, int dstX, int dstY) {
    const SDL_Rect src{AtlasPlaces[image].x + x, AtlasPlaces[image].y + y, w, h};
    const SDL_FRect dst{static_cast<float>(dstX + shift_), static_cast<float>(dstY), static_cast<float>(w),
                        static_cast<float>(h)};
    SDL_RenderCopyF(renderer_, atlas_, &src, &dst);
  }

  void DrawLayer(const std::vector<int64_t>& words, bool upper, std::string_view pass) {
    for (int64_t j = 0; j < BusyRoom::Height; ++j) {
      for (int64_t i = 0; i < BusyRoom::Width; ++i) {
        // Words lie row by row: with 40 tiles to a row, column 3 of row 2 is word 3 + 2 * 40 = 83.
        // A word of 0 is an empty cell.
        const int64_t word = words[static_cast<size_t>(i + j * BusyRoom::Width)];
        if (word == 0) continue;
        const int x = static_cast<int>(i * 16), y = static_cast<int>(j * 16);
        if (tileset::ExtractImageID(word) == BusyRoom::PondID) {
          const std::array<int64_t, 4> quarters = tileset::DecodeAutoTile(word);
          for (int q = 0; q < 4; ++q) {
            const auto piece = tileset::GetAutoTilePos(q, quarters[static_cast<size_t>(q)]);
            // Piece positions count in units of 8 pixels. Quarters run left to right, then down: q
            // = 1 lands at (8, 0) within the tile, q = 2 at (0, 8), q = 3 at (8, 8). A quarter
            // without a piece is left undrawn.
            if (piece) Copy(1, (*piece)[0] * 8, (*piece)[1] * 8, 8, 8, x + q % 2 * 8, y + q / 2 * 8);
          }
          continue;
        }
        // In the upper layers the middle pass skips over-tiles and the top pass skips all the
        // others, so an ordinary tile is drawn once and over-tiles cover the middle pass's
        // characters.
        if (upper && OverCell(word) != (pass == "top")) continue;
        const tileset::Cell cell = tileset::DecodeTile(word);
        Copy(0, static_cast<int>(cell.X * 16), static_cast<int>(cell.Y * 16), 16, 16, x, y);
      }
    }
  }

  void DrawFigures(const BusyLayout& layout, std::string_view pass) {
    figures_.clear();
    for (const BusyLayout::Figure& figure : layout.Figures) {
      if (figure.Priority == pass) figures_.push_back(&figure);
    }
    // Characters further down are drawn later and so stand in front. In the same row the higher
    // EventID goes first: of events 5 and 2, event 2 ends up on top.
    std::stable_sort(figures_.begin(), figures_.end(), [](const BusyLayout::Figure* a, const BusyLayout::Figure* b) {
      return a->Y != b->Y ? a->Y < b->Y : a->EventID > b->EventID;
    });
    for (const BusyLayout::Figure* figure : figures_) {
      // The frame is the sheet's second column, and Dir picks the row: Dir 2 reads from y = 32. X
      // and Y are in tiles, hence the factor 16.
      Copy(figure->Sheet, 16, static_cast<int>(figure->Dir * 16), 16, 16, static_cast<int>(figure->X * 16),
           static_cast<int>(figure->Y * 16));
    }
  }

  // Unlike figures, boards are placed in map pixels, so X and Y are not multiplied by the tile
  // size.
  void DrawBoard(const BusyLayout::Board& board) {
    Copy(board.Image, 0, 0, 64, 32, static_cast<int>(board.X), static_cast<int>(board.Y));
  }

  SDL_Renderer* renderer_;
  SDL_Texture* atlas_;
  // Points into the layout passed to DrawRoom. Refilled in every pass and kept as a member so that
  // its storage is reused from frame to frame.
  std::vector<const BusyLayout::Figure*> figures_;
  int shift_ = 0;
};

}  // namespace

// Textures are made anew for each run and destroyed at its end, while the window and renderer
// stay. Setup and warm-up come before the timed loop and do not count.
void BM_MapSDL2(benchmark::State& state) {
  const bool moving = state.range(0) != 0;
  int drawn = 0;
  Peer& peer = ThePeer();
  if (peer.error) {
    state.SkipWithError(peer.error);
    return;
  }
  SDL_Renderer* renderer = peer.renderer;
  SDL_Texture* atlas = MakeAtlas(renderer);
  SDL_Texture* map =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, MapWidth, MapHeight);
  SDL_Texture* screen =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, ScreenWidth, ScreenHeight);
  if (!atlas || !map || !screen) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  // Nearest sampling turns each map pixel into a hard-edged block of 3 x 3 on the screen texture.
  SDL_SetTextureScaleMode(map, SDL_ScaleModeNearest);
  // Both textures are copied as opaque wholes. The map covers all of the screen texture, which
  // therefore needs no clearing of its own.
  SDL_SetTextureBlendMode(map, SDL_BLENDMODE_NONE);
  SDL_SetTextureBlendMode(screen, SDL_BLENDMODE_NONE);
  const BusyLayout& layout = BusyRoom::Layout();
  Frame draw(renderer, atlas);
  // The screen fitted into the window, as the engine centres it.
  const int shownHeight = WindowHeight, shownWidth = ScreenWidth * WindowHeight / ScreenHeight;
  // With the present sizes the width is 1920 * 720 / 1440 = 960, leaving (1280 - 960) / 2 = 160
  // pixels on either side.
  const SDL_Rect shown{(WindowWidth - shownWidth) / 2, 0, shownWidth, shownHeight};

  auto frame = [&] {
    SDL_SetRenderTarget(renderer, map);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    // The counter runs on from the warm-up into the timed frames, so a moving room alternates 0,
    // 1, 0, 1 and no two frames in a row are alike.
    const int shift = moving ? drawn++ % 2 : 0;
    draw.DrawRoom(layout, shift);
    SDL_SetRenderTarget(renderer, screen);
    SDL_RenderCopy(renderer, map, nullptr, nullptr);
    const SDL_Point marker = AtlasPlaces[BusyRoom::MarkerImage];
    const SDL_Rect cell{marker.x, marker.y, 16, 16};
    // Screen pixels, not map pixels: a tile is 16 * 3 = 48 wide, and the room's shift of one map
    // pixel moves the marker by 3.
    const SDL_Rect at{static_cast<int>(layout.MarkerX * 48) + shift * 3, static_cast<int>(layout.MarkerY * 48), 48, 48};
    SDL_RenderCopy(renderer, atlas, &cell, &at);
    // A null target is the window again; the clear that follows blackens the bars beside the
    // fitted screen.
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, screen, nullptr, &shown);
    SDL_RenderPresent(renderer);
  };
  for (int i = 0; i < WarmUpFrames; ++i) frame();
  int64_t cpu = 0, processCPU = 0;
  for (auto _ : state) {
    const int64_t t0 = ThreadCPUNanos();
    const int64_t p0 = ProcessCPUNanos();
    frame();
    // Both clocks are read around the whole frame, including the present. The process figure also
    // takes in work done on other threads, which the thread's own clock misses.
    cpu += ThreadCPUNanos() - t0;
    processCPU += ProcessCPUNanos() - p0;
  }
  const double frames = static_cast<double>(state.iterations());
  // kIsRate makes the library divide the frame count by the elapsed time.
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["cpu_ms"] = static_cast<double>(cpu) / 1e6 / frames;
  state.counters["proc_ms"] = static_cast<double>(processCPU) / 1e6 / frames;
  SDL_DestroyTexture(screen);
  SDL_DestroyTexture(map);
  SDL_DestroyTexture(atlas);
}

}  // namespace gamestate::bench
