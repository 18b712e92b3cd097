/*
 * Keeps the counters behind a map view's tint, fade and shake and turns them into a fill colour,
 * an offset and yes-or-no answers. Starting a fade or a shake loads a count together with its
 * maximum, Update lowers the counts once per tick, and FadeFill and ShakeOffset derive the
 * progress from the two. Draw paints what FadeFill returns. Reading the fade changes nothing, but
 * ShakeOffset reloads the count of an endless shake that has run out.
 */
#include "internal/gamestate/screen.h"

#include <algorithm>

#include "internal/gamestate/arithmetic.h"
#include "internal/shape/shape.h"
#include "veskel/image.h"

namespace gamestate {

void Screen::Update() {
  s_.Tint.Update();
  if (s_.FadeInCount > 0) --s_.FadeInCount;
  // The decrement sits inside the test so that FadedOut is set just on the step from 1 to 0; a
  // count already at 0 does not cover the view.
  if (s_.FadeOutCount > 0 && --s_.FadeOutCount == 0) s_.FadedOut = true;
  if (s_.ShakeCount > 0) --s_.ShakeCount;
}

std::optional<FadeColor> Screen::FadeFill() const {
  double rate = 0;
  if (s_.FadedOut) {
    rate = 1;
  } else {
    if (s_.FadeInCount > 0) rate = static_cast<double>(s_.FadeInCount) / static_cast<double>(s_.FadeInMaxCount);
    if (s_.FadeOutCount > 0) {
      // With a maximum of 4 and 1 tick left the share is 0.75, and an alpha of 255 becomes 191.
      // This overwrites a fade-in's share when both counts run.
      rate = 1 - static_cast<double>(s_.FadeOutCount) / static_cast<double>(s_.FadeOutMaxCount);
    }
  }
  // A saved game may hold a count above its maximum (or a maximum of 0):
  // the share stays within the colour's alpha.
  if (!(rate > 0)) return std::nullopt;
  rate = std::min(rate, 1.0);
  FadeColor fill = s_.FadeColor;
  fill.A = static_cast<uint8_t>(static_cast<double>(s_.FadeColor.A) * rate);
  return fill;
}

void Screen::Draw(veskel::Image& image) const {
  const std::optional<FadeColor> fill = FadeFill();
  if (!fill) return;
  // The 8-bit colour widened as a colour reports it (x * 257), taken as
  // premultiplied.
  const auto wide = [](uint8_t c) { return static_cast<uint16_t>(c * 257); };
  const auto [width, height] = image.Size();
  const veskel::Rectangle bounds = image.Bounds();
  shape::DrawRect(image, bounds.MinX, bounds.MinY, width, height,
                  {wide(fill->R), wide(fill->G), wide(fill->B), wide(fill->A)});
}

void Screen::SetFadeColor(veskel::RGBA64 colour) {
  s_.FadeColor = {static_cast<uint8_t>(colour.r >> 8), static_cast<uint8_t>(colour.g >> 8),
                  static_cast<uint8_t>(colour.b >> 8), static_cast<uint8_t>(colour.a >> 8)};
}

void Screen::FadeOut(int64_t count) {
  s_.FadeOutCount = count;
  s_.FadeOutMaxCount = count;
}

void Screen::FadeIn(int64_t count) {
  s_.FadeInCount = count;
  s_.FadeInMaxCount = count;
  // FadeFill looks at FadedOut before the counts, so a flag left set would hide the whole fade-in.
  s_.FadedOut = false;
}

bool Screen::IsFlooded() const {
  if (s_.FadedOut) return true;
  const auto [red, green, blue, gray] = s_.Tint.Current();
  const auto full = [](double v) { return v == -1 || v == 1; };
  return full(red) && full(green) && full(blue);
}

void Screen::StartShaking(int64_t power, int64_t speed, int64_t count, std::string_view direction) {
  s_.ShakePower = power;
  s_.ShakeSpeed = speed;
  s_.ShakeDirection = direction;
  s_.ShakeCount = count > 0 ? count : EndlessShake;
  s_.ShakeMaxCount = s_.ShakeCount;
}

void Screen::StopShaking() {
  s_.ShakeCount = 0;
  // ShakeOffset restarts an endless shake by this maximum, so clearing the count alone would not
  // stop it.
  s_.ShakeMaxCount = 0;
  s_.ShakePower = 0;
  s_.ShakeSpeed = 0;
  s_.ShakeDirection = ShakeDirectionHorizontal;
}

character::Point Screen::ShakeOffset() {
  if (s_.ShakeCount == 0) {
    if (s_.ShakeMaxCount != EndlessShake) return {};
    s_.ShakeCount = s_.ShakeMaxCount;
  }
  const int64_t p = s_.ShakePower;
  if (p == 0) return {};
  // Powers, speeds and counts come from commands and saved games: the
  // arithmetic wraps. 8p is a multiple of 8, so the remainder is defined
  // unless 8p wraps to 0, which shakes nothing.
  const int64_t t = WrappingAdd(WrappingSub(s_.ShakeMaxCount, s_.ShakeCount), 1);
  const int64_t period = WrappingMul(8, p);
  if (period == 0) return {};
  int64_t d = WrappingMul(WrappingMul(p, s_.ShakeSpeed), t) / 10;
  d %= period;
  // With power 5, speed 5 and t = 10, d is 25 in a period of 40; it lies between 10 and 30, so the
  // falling leg gives 20 - 25 = -5.
  if (d >= WrappingMul(2, p)) {
    d = d < WrappingMul(6, p) ? WrappingSub(WrappingMul(4, p), d) : WrappingSub(d, period);
  }
  if (s_.ShakeDirection == ShakeDirectionVertical) return {0, d};
  return {d, 0};
}

void Screen::StartTint(int64_t count, std::string_view tweenType, double red, double green, double blue,
                       double gray) {
  s_.Tint.Set(red, green, blue, gray, count, tweenType);
}

}  // namespace gamestate
