/*
 * Connects the public run and window functions to the engine's internal user interface object.
 * RunGame wraps the caller's game in an adapter and runs it: ticks go through Update, frames
 * through Draw, and the adapter holds the screen image they draw on and reads it back for
 * screenshots. Input devices reach the loop through separate callbacks. The window functions pass
 * their values on to the state behind ui::CurrentState(), so they work before RunGame as well.
 * SetWindowPosition also leaves a flag, which RunGame reads.
 */
#include "veskel/run.h"

#include "veskel/image.h"
#include "veskel/internal/bridge/mipmap.h"
#include "veskel/internal/gamepad/gamepad.h"
#include "veskel/internal/input/input.h"
#include "veskel/internal/screenshot/screenshot.h"
#include "veskel/internal/ui/context.h"
#include "veskel/internal/ui/ui.h"
#include "veskel/state.h"
#include "veskel/window.h"

namespace veskel {

// The public window and frame settings are the run loop's, value for
// value: they are handed down by a cast.
static_assert(int(WindowResizingModeDisabled) == ui::WindowResizingModeDisabled);
static_assert(int(WindowResizingModeOnlyFullscreenEnabled) == ui::WindowResizingModeOnlyFullscreenEnabled);
static_assert(int(WindowResizingModeEnabled) == ui::WindowResizingModeEnabled);
static_assert(int(CursorModeVisible) == ui::CursorModeVisible);
static_assert(int(CursorModeHidden) == ui::CursorModeHidden);
static_assert(int(CursorModeCaptured) == ui::CursorModeCaptured);
static_assert(int(CursorShapeDefault) == ui::CursorShapeDefault);
static_assert(int(CursorShapeNSResize) == ui::CursorShapeNSResize);
static_assert(int(FPSModeVsyncOn) == ui::FPSModeVsyncOn);
static_assert(int(FPSModeVsyncOffMaximum) == ui::FPSModeVsyncOffMaximum);
static_assert(int(FPSModeVsyncOffMinimum) == ui::FPSModeVsyncOffMinimum);
// These two are not cast but compared all the same: MaxTPS answers with the public constants for a
// mode it reads from the ui layer.
static_assert(DefaultTPS == ui::DefaultTPS && SyncWithFPS == ui::SyncWithFPS);

namespace {

// The frame code's game over the public one: it keeps the game's screen
// image and hands its image layer down.
class gameForUI final : public ui::Game {
 public:
  // Keeps a reference, so the game must outlive the adapter. The key callback looks up the sampled
  // input when it is called, not when the adapter is made.
  explicit gameForUI(veskel::Game& game)
      : game_(game),
        screenshots_({.IsKeyPressed = [](int key) { return input::IsKeyPressed(input::CurrentState().Sampled, key); }}) {}

  // Needs NewOffscreenImage to have run first, as offscreen_ is empty until then. The dump follows
  // the game's drawing so that it sees the finished frame, and it gets a function, so pixels are
  // read back only if Dump calls it.
  void Draw() override {
    game_.Draw(*offscreen_);
    screenshots_.Dump([this] { return readScreen(); }, IsScreenTransparent());
  }
  std::pair<int64_t, int64_t> Layout(int64_t outsideWidth, int64_t outsideHeight) override {
    return game_.Layout(outsideWidth, outsideHeight);
  }
  // The old screen is disposed before it is replaced, so a pointer from an earlier call must not
  // be used again. offscreen_ keeps the new image alive after the return.
  mipmap::Mipmap* NewOffscreenImage(int64_t width, int64_t height) override {
    if (offscreen_) offscreen_->Dispose();
    offscreen_ = NewImage(width, height);
    return bridge::MipmapOf(*offscreen_);
  }
  // The screenshot key is looked at only after a tick that succeeded; the game's error goes back
  // unchanged.
  base::Result<> Update() override {
    base::Result<> r = game_.Update();
    if (r) screenshots_.Update();
    return r;
  }

 private:
  // The game's screen as it was just drawn, premultiplied, for the
  // screenshot key.
  base::Result<screenshot::ScreenPixels> readScreen() const {
    auto [w, h] = offscreen_->Size();
    screenshot::ScreenPixels out{static_cast<int>(w), static_cast<int>(h), {}};
    // Four bytes a pixel, row by row from the top: a 320 x 240 screen reserves 307200 bytes.
    out.Pixels.reserve(static_cast<size_t>(w * h * 4));
    for (int64_t y = 0; y < h; ++y) {
      for (int64_t x = 0; x < w; ++x) {
        const RGBA c = offscreen_->At(x, y);
        out.Pixels.insert(out.Pixels.end(), {c.R, c.G, c.B, c.A});
      }
    }
    return out;
  }

  veskel::Game& game_;
  std::shared_ptr<Image> offscreen_;
  screenshot::Dumper screenshots_;
};

// Where the frame polls the input devices and the gamepads, and where each
// tick starts its typed characters and wheel afresh.
ui::FrameSeams InputSeams(ui::UserInterface& u) {
  // The poll callback holds u by reference, so u must outlive the seams. Its windowGiven flag
  // lives inside the callback, so seams made for another run hand the window over again.
  return {
      .PollInput =
          [&u, windowGiven = false]() mutable -> base::Result<> {
            platform::Window* window = u.Window();
            // Until there is a window, a poll succeeds and samples nothing.
            if (window == nullptr) return {};
            if (!windowGiven) {
              gamepad::SetNativeWindow(window->NativeHandle());
              windowGiven = true;
            }
            // Without a frame context the default scale and offsets stand in, so devices are still
            // polled.
            ui::ScaleAndOffsets so = u.FrameContext() != nullptr ? u.FrameContext()->ScreenScaleAndOffsets()
                                                                 : ui::ScaleAndOffsets{};
            input::CurrentState().Sampled.Poll(*window, {.Scale = so.Scale, .OffsetX = so.X, .OffsetY = so.Y,
                                             .DeviceScale = u.DeviceScaleFactor()});
            return {};
          },
      // A pad that fails never ends the game: it is dropped and the rest go on.
      .UpdateGamepads = []() -> base::Result<> {
        (void)gamepad::Update();
        return {};
      },
      .ResetInputForTick = [] { input::CurrentState().Sampled.ResetForTick(); },
  };
}

// The destructor sets the flag however RunGame is left, by a return or an exception. As the first
// local there it is destroyed last, after the adapter has let go of the screen image.
struct RunGameEnded {
  ~RunGameEnded() { SetRunGameEnded(true); }
};

}  // namespace

const base::Error& RegularTermination() { return ui::RegularTermination(); }

base::Result<> RunGame(Game& game) {
  RunGameEnded ended;
  ui::UserInterface& u = ui::CurrentState().UI;
  auto [w, h] = u.WindowSize();
  // The flag tells the ui layer whether the position was already chosen through SetWindowPosition.
  u.InitializeWindowPositionIfNeeded(w, h, CurrentState().WindowPositionSetExplicitly.load());
  gameForUI adapter(game);
  u.SetFrameSeams(InputSeams(u));
  base::Result<> r = u.Run(adapter);
  // Comes before the result is looked at, so sampling stops after an error as after a close
  // request.
  input::CurrentState().Sampled.Stop();
  if (!r && r.error().Is(ui::RegularTermination())) return {};
  return r;
}

int64_t MaxTPS() { return ui::CurrentState().UI.FPSMode() == ui::FPSModeVsyncOffMinimum ? SyncWithFPS : DefaultTPS; }

void SetFPSMode(FPSModeType mode) { ui::CurrentState().UI.SetFPSMode(static_cast<ui::FPSModeType>(mode)); }

FPSModeType FPSMode() { return static_cast<FPSModeType>(ui::CurrentState().UI.FPSMode()); }

void SetRunnableOnUnfocused(bool runnable) { ui::CurrentState().UI.SetRunnableOnUnfocused(runnable); }

bool IsRunnableOnUnfocused() { return ui::CurrentState().UI.IsRunnableOnUnfocused(); }

void SetWindowSize(int64_t width, int64_t height) { ui::CurrentState().UI.SetWindowSize(width, height); }

std::pair<int64_t, int64_t> WindowSize() { return ui::CurrentState().UI.WindowSize(); }

void SetWindowSizeLimits(int64_t minWidth, int64_t minHeight, int64_t maxWidth, int64_t maxHeight) {
  ui::CurrentState().UI.SetWindowSizeLimits(minWidth, minHeight, maxWidth, maxHeight);
}

// The four pointers are written without a check, so none may be null.
void WindowSizeLimits(int64_t* minWidth, int64_t* minHeight, int64_t* maxWidth, int64_t* maxHeight) {
  ui::UserInterface::SizeLimits l = ui::CurrentState().UI.WindowSizeLimits();
  *minWidth = l.MinWidth;
  *minHeight = l.MinHeight;
  *maxWidth = l.MaxWidth;
  *maxHeight = l.MaxHeight;
}

void SetWindowResizingMode(WindowResizingMode mode) {
  ui::CurrentState().UI.SetWindowResizingMode(static_cast<ui::WindowResizingMode>(mode));
}

WindowResizingMode WindowResizingModeValue() {
  return static_cast<WindowResizingMode>(ui::CurrentState().UI.WindowResizingModeValue());
}

void SetWindowTitle(const std::string& title) { ui::CurrentState().UI.SetWindowTitle(title); }
void SetWindowClassName(const std::string& name) { ui::CurrentState().UI.SetWindowClassName(name); }

// Stores a function per image rather than its pixels: they are read when the ui layer calls it.
// Each function takes over one shared pointer, which keeps its image alive until then; the
// pointers must not be null.
void SetWindowIcon(std::vector<std::shared_ptr<Image>> images) {
  std::vector<ui::IconSource> icons;
  for (std::shared_ptr<Image>& image : images) {
    icons.push_back([image = std::move(image)] {
      Rectangle b = image->Bounds();
      platform::IconImage icon{static_cast<int>(b.Dx()), static_cast<int>(b.Dy()), {}};
      icon.Pixels.reserve(static_cast<size_t>(icon.Width) * static_cast<size_t>(icon.Height) * 4);
      // Walks the bounds themselves instead of counting from 0, so bounds that start elsewhere are
      // read correctly.
      for (int64_t y = b.MinY; y < b.MaxY; ++y) {
        for (int64_t x = b.MinX; x < b.MaxX; ++x) {
          // The window system takes straight colour.
          RGBA c = image->At(x, y);
          // Undoes the premultiplication: 64 at alpha 128 gives 64 * 255 / 128 = 127, rounded
          // down. Alpha 0 has no colour to recover and would divide by zero.
          auto straight = [&c](uint8_t v) -> uint8_t { return c.A == 0 ? 0 : static_cast<uint8_t>(v * 255 / c.A); };
          icon.Pixels.insert(icon.Pixels.end(), {straight(c.R), straight(c.G), straight(c.B), c.A});
        }
      }
      return icon;
    });
  }
  ui::CurrentState().UI.SetWindowIcon(std::move(icons));
}

bool IsFullscreen() { return ui::CurrentState().UI.IsFullscreen(); }

void SetFullscreen(bool fullscreen) { ui::CurrentState().UI.SetFullscreen(fullscreen); }

void SetCursorMode(CursorMode mode) { ui::CurrentState().UI.SetCursorMode(static_cast<ui::CursorMode>(mode)); }

CursorMode CursorModeValue() { return static_cast<CursorMode>(ui::CurrentState().UI.CursorModeValue()); }

void SetCursorShape(CursorShape shape) { ui::CurrentState().UI.SetCursorShape(static_cast<ui::CursorShape>(shape)); }

CursorShape CursorShapeValue() { return static_cast<CursorShape>(ui::CurrentState().UI.CursorShapeValue()); }

bool IsScreenTransparent() { return ui::CurrentState().UI.IsScreenTransparent(); }

std::pair<int64_t, int64_t> ScreenSizeInFullscreen() { return ui::CurrentState().UI.ScreenSizeInFullscreen(); }

void SetWindowPosition(int64_t x, int64_t y) {
  // Nothing here clears the flag again, so one call marks the position as chosen for a later
  // RunGame.
  CurrentState().WindowPositionSetExplicitly.store(true);
  ui::CurrentState().UI.SetWindowPosition(x, y);
}

std::pair<int64_t, int64_t> WindowPosition() { return ui::CurrentState().UI.WindowPosition(); }

double DeviceScaleFactor() { return ui::CurrentState().UI.DeviceScaleFactor(); }

}  // namespace veskel
