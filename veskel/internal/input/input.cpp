/*
 * Turns polled device state and window events into one record that the queries read. Poll copies
 * keys, buttons and the converted cursor from the window's devices, while onChar and onScroll fill
 * the typed characters and the wheel as events arrive; ResetForTick empties only those two. The
 * lock m_ guards the record: writers hold it alone, readers share it. The queries look at running_
 * first, so a poll must come before they report anything, and Stop puts the record back to its
 * starting state.
 */
#include "veskel/internal/input/input.h"

#include <cmath>
#include <mutex>
#include <tuple>

#include "base/current.h"

namespace veskel::input {

std::optional<std::pair<int64_t, int64_t>> GameCursor(double x, double y, const ScreenPlacement& placement) {
  if (placement.Scale == 0) return std::nullopt;
  // The window reports pixels; the frame's placement takes device-independent
  // pixels and scales them back by the device scale.
  const double s = placement.DeviceScale;
  // With DeviceScale 1, OffsetX 40 and Scale 2, x = 35 gives (35 - 40) / 2 = -2.5, which the
  // truncation below makes -2, not -3.
  const double gx = ((x / s) * s - placement.OffsetX) / placement.Scale;
  const double gy = ((y / s) * s - placement.OffsetY) / placement.Scale;
  // Beyond ±2^63 (or NaN) there is no integer position.
  constexpr double limit = 9223372036854775808.0;
  // Written as a negated "less than" because comparisons with NaN are false, so NaN is turned away
  // too. The test must precede the casts: converting a double outside the range of int64_t is
  // undefined.
  if (!(std::abs(gx) < limit) || !(std::abs(gy) < limit)) return std::nullopt;
  return std::pair{static_cast<int64_t>(std::trunc(gx)), static_cast<int64_t>(std::trunc(gy))};
}

void Input::Poll(platform::Window& window, const ScreenPlacement& placement) {
  std::unique_lock lock(m_);
  running_ = true;
  // A window made where a destroyed one was gets devices of its own.
  if (window_ != &window || devices_ == nullptr || !devices_->Attached()) {
    // Lets the old devices go before New runs; the assignment alone would destroy them only after
    // the new ones exist.
    devices_.reset();
    window_ = &window;
    // The callbacks hold `this` and lock m_, which is held here and is not recursive, so they must
    // not run from within this call.
    devices_ = platform::InputDevices::New(window, {
                                                       .Char = [this](char32_t c) { onChar(c); },
                                                       .Scroll = [this](double x, double y) { onScroll(x, y); },
                                                   });
  }
  for (int key = 0; key < platform::PhysicalKeyCount; key++) {
    keyPressed_[static_cast<size_t>(key)] = devices_->KeyDown(key);
  }
  for (int button = 0; button < platform::MouseButtonCount; button++) {
    mouseButtonPressed_[static_cast<size_t>(button)] = devices_->MouseButtonDown(button);
  }
  const auto [x, y] = devices_->CursorPosition();
  if (auto cursor = GameCursor(x, y, placement)) std::tie(cursorX_, cursorY_) = *cursor;
}

void Input::ResetForTick() {
  std::unique_lock lock(m_);
  if (!running_) return;
  runeBuffer_.clear();
  scrollX_ = 0;
  scrollY_ = 0;
}

void Input::Stop() {
  std::unique_lock lock(m_);
  // Everything is cleared under one lock, so no reader meets a half-cleared record.
  devices_.reset();
  window_ = nullptr;
  running_ = false;
  keyPressed_.fill(false);
  mouseButtonPressed_.fill(false);
  scrollX_ = scrollY_ = 0;
  cursorX_ = cursorY_ = 0;
  runeBuffer_.clear();
}

void Input::onChar(char32_t c) {
  if (!platform::IsPrintable(c)) return;
  std::unique_lock lock(m_);
  runeBuffer_.push_back(c);
}

void Input::onScroll(double x, double y) {
  std::unique_lock lock(m_);
  scrollX_ = x;
  scrollY_ = y;
}

bool Input::IsKeyPressed(Key key) const {
  std::shared_lock lock(m_);
  // The range test guards the array index and also turns away the virtual keys, which are numbered
  // after the physical ones.
  if (!running_ || key < 0 || key >= platform::PhysicalKeyCount) return false;
  return keyPressed_[static_cast<size_t>(key)];
}

bool Input::IsMouseButtonPressed(int button) const {
  std::shared_lock lock(m_);
  if (!running_ || button < 0 || button >= platform::MouseButtonCount) return false;
  return mouseButtonPressed_[static_cast<size_t>(button)];
}

std::pair<int64_t, int64_t> Input::CursorPosition() const {
  std::shared_lock lock(m_);
  if (!running_) return {0, 0};
  return {cursorX_, cursorY_};
}

std::pair<double, double> Input::Wheel() const {
  std::shared_lock lock(m_);
  if (!running_) return {0, 0};
  return {scrollX_, scrollY_};
}

std::vector<char32_t> Input::AppendInputChars(std::vector<char32_t> runes) const {
  std::shared_lock lock(m_);
  // When not running, the caller's own `runes` are dropped as well, not handed back.
  if (!running_) return {};
  runes.insert(runes.end(), runeBuffer_.begin(), runeBuffer_.end());
  return runes;
}

std::vector<TouchID> Input::AppendTouchIDs(std::vector<TouchID> ids) const {
  std::shared_lock lock(m_);
  if (!running_) return {};
  return ids;
}

std::pair<int64_t, int64_t> Input::TouchPosition(TouchID) const { return {0, 0}; }

namespace {
base::Current<State> current;
}  // namespace

PLAYER_CURRENT_STATE_FUNCTIONS(State, current)

bool IsKeyPressed(const Input& input, Key key) {
  // The record holds physical keys only, so virtual ones are resolved here. Each side is a query
  // with its own lock, so a poll may fall between the two.
  switch (key) {
    case KeyReserved0:
      return input.IsKeyPressed(KeyAltLeft) || input.IsKeyPressed(KeyAltRight);
    case KeyReserved1:
      return input.IsKeyPressed(KeyControlLeft) || input.IsKeyPressed(KeyControlRight);
    case KeyReserved2:
      return input.IsKeyPressed(KeyShiftLeft) || input.IsKeyPressed(KeyShiftRight);
    case KeyReserved3:
      return input.IsKeyPressed(KeyMetaLeft) || input.IsKeyPressed(KeyMetaRight);
    default:
      return input.IsKeyPressed(key);
  }
}

}  // namespace veskel::input
