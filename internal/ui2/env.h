// ui2: the landscape widget set, laid out in whole pixels of a screen 960
// pixels wide, driven by the pointer and by keyboard and gamepad focus: the
// title menu, the settings overlay, the confirmation overlay, popups with
// scrolling panels and the waiting indicator, and the buttons, labels,
// lists and selectors they are built from.
//
// This header holds what the widgets need of the program around them, as
// small interfaces that the owner of the widgets hands in (ProgramServices,
// program_services.h, is the program's own): the input state, the sound
// effects, the images, and for the settings overlay whether the window is
// fullscreen. The interface language and the built-in texts come from
// internal/lang and internal/texts.
//
//   ui2::Env env{input::TheInput(), services, services};
//   auto menu = ui2::NewTitleView(env, callbacks, hasProgress);
//
// Owners drive every widget once per frame on the frame-loop thread:
// HandleInput, then Update, then (in the draw pass) Draw.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace input {
class State;
}

namespace veskel {
class Image;
}

namespace ui2 {

// Plays the interface's sound effects ("system/click", "system/cancel",
// "system/cursor", "system/start").
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  virtual void PlaySE(const std::string& name, double volume) = 0;
};

// The images the widgets draw and do not make themselves.
class ImageSource {
 public:
  virtual ~ImageSource() = default;
  // The game's asset image at a path below the image folder, with its
  // extension ("system/common/9patch_frame_off.png"); a missing one stops
  // the program.
  virtual std::shared_ptr<veskel::Image> AssetImage(std::string_view path) = 0;
  // The program's built-in image by name ("arrow_left"); a missing one
  // stops the program.
  virtual std::shared_ptr<veskel::Image> BuiltInImage(std::string_view name) = 0;
};

// What the settings overlay reads of the window.
class WindowState {
 public:
  virtual ~WindowState() = default;
  virtual bool IsFullscreen() const = 0;
};

// The services every widget reads; they must outlive the widgets.
struct Env {
  input::State& Input;
  SoundPlayer& Sound;
  ImageSource& Images;
};

}  // namespace ui2
