// ui: the portrait widget set, laid out in units of three pixels of the
// scene image (TileScale), every image drawn at three times its size and
// text at twice the widget's own scale: labels, image views, popups,
// buttons, sliders and switches, and the screens built from them (the
// portrait title view, the map scene's inventory bar, item preview,
// minigame popup, game header and credits roll). In a right-to-left
// interface language the set mirrors pictures, text anchors and the
// pointer about the screen's vertical centre line.
//
// This header holds what the widgets need of the program around them. The
// drawing surface (Canvas), the sound effects and the images are the same
// seams the landscape set draws and plays through (internal/ui2/canvas.h,
// env.h), so one program service and one recording canvas serve both sets;
// the portrait set adds the random source and the wall clock of the
// title's shake and the minigame, and the localised title picture. The
// interface language and the built-in texts come from internal/lang and
// internal/texts.
//
//   ui2::ProgramServices services;                // sounds and images
//   ui::ProgramServices extras;                   // random, clock, title picture
//   ui::Env env{input::TheInput(), services, services};
//   auto header = ui::NewGameHeader(env, screenWidth / 3, cameraEnabled);
//
// Owners drive every widget once per frame on the frame-loop thread:
// HandleInput and Update during the scene's update, Draw in its draw.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "internal/ui2/env.h"

namespace ui2 {
class Canvas;
struct Color;
}  // namespace ui2

namespace input {
class State;
}

namespace veskel {
class Image;
}

namespace ui {

using Canvas = ui2::Canvas;
using Color = ui2::Color;

// The services every widget reads; they must outlive the widgets.
struct Env {
  input::State& Input;
  ui2::SoundPlayer& Sound;
  ui2::ImageSource& Images;
};

// Uniform pseudo-random integers: the program shares one fixed-seed source
// among the title's shake and the minigame's token placement.
class Random {
 public:
  virtual ~Random() = default;
  // An integer in [0, n); n is above 0.
  virtual int64_t Intn(int64_t n) = 0;
};

// The wall clock in whole seconds.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t UnixSeconds() = 0;
};

// The localised variants of the game's images.
class LocalizedImages {
 public:
  virtual ~LocalizedImages() = default;
  // The variant of an image key (no extension) for the current language
  // and device; none when the game has no image of that key.
  virtual std::shared_ptr<veskel::Image> LocalizedImage(std::string_view key) = 0;
};

}  // namespace ui
