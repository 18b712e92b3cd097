// The two sides of the map drawing's benchmark (map_draw_bench.cpp): the
// busy room of testing/busy_room.h drawn per frame through the engine, and
// through SDL2's renderer (map_draw_sdl_peer.cpp).
#pragma once

#include <cstdint>

namespace benchmark {
class State;
}

namespace gamestate::bench {

// The window both sides draw into, and the screen of the map: the whole
// room of 40 x 30 tiles, 640 x 480 map pixels, three screen pixels each.
inline constexpr int WindowWidth = 1280;
inline constexpr int WindowHeight = 720;
inline constexpr int MapWidth = 640;
inline constexpr int MapHeight = 480;
inline constexpr int ScreenWidth = 3 * MapWidth;
inline constexpr int ScreenHeight = 3 * MapHeight;
inline constexpr int WarmUpFrames = 10;
inline constexpr int TimedFrames = 60;

// SDL2's side.
void BM_MapSDL2(benchmark::State& state);

// CPU time in nanoseconds of the calling thread and of the whole process.
int64_t ThreadCPUNanos();
int64_t ProcessCPUNanos();

}  // namespace gamestate::bench
