// The game contract and the run loop: a game implements Game, and RunGame
// runs it in a window until the window is closed or Update fails. Update
// runs 60 times a second (ticks), Draw once per frame, and Layout tells
// the engine the logical screen size for the window's size; the engine
// scales the game's screen to fit the window and centres it.
//
//   class MyGame : public veskel::Game { ... };
//   MyGame game;
//   veskel::SetWindowSize(1280, 720);
//   if (base::Result<> r = veskel::RunGame(game); !r) log(r.error());
//
// RunGame is called on the process's main thread; Update, Draw and Layout
// run on a thread of their own.
#pragma once

#include <cstdint>
#include <utility>

#include "base/error.h"

namespace veskel {

class Image;

class Game {
 public:
  virtual ~Game() = default;
  // Draws the frame onto `screen`, whose size Layout returned.
  virtual void Draw(Image& screen) = 0;
  // The logical screen size for the window's content size in
  // device-independent pixels; both must be at least 1.
  virtual std::pair<int64_t, int64_t> Layout(int64_t outsideWidth, int64_t outsideHeight) = 0;
  // One tick of game logic; an error ends the run with it.
  virtual base::Result<> Update() = 0;
};

enum FPSModeType : int {
  FPSModeVsyncOn = 0,
  FPSModeVsyncOffMaximum = 1,
  FPSModeVsyncOffMinimum = 2,
};

inline constexpr int64_t DefaultTPS = 60;
// The ticks-per-second value of one tick per frame.
inline constexpr int64_t SyncWithFPS = -1;
inline constexpr int64_t UncappedTPS = SyncWithFPS;

// "regular termination": what ends a run by a close request (RunGame
// returns none for it).
const base::Error& RegularTermination();

// Runs the game: none after a close request, else the error that ended
// the run. Faults (base::Panic) of the game and of the engine come out of
// it as exceptions.
base::Result<> RunGame(Game& game);

// SyncWithFPS in FPSModeVsyncOffMinimum, else the ticks per second (60).
int64_t MaxTPS();
void SetFPSMode(FPSModeType mode);
FPSModeType FPSMode();
// False: the game pauses (no frames, audio suspended) while the window is
// not focused. True by default.
void SetRunnableOnUnfocused(bool runnable);
bool IsRunnableOnUnfocused();

}  // namespace veskel
