/*
 * Counts a fade down by one per Update and derives the backdrop's opacity from the frames left. At
 * most one of the two counts is above zero: Show starts a fade-in only while hidden, and Hide
 * turns a running one into the fade-out.
 */
#include "internal/ui2/fading_background.h"

#include <cmath>

#include "internal/ui2/canvas.h"

namespace ui2 {

void FadingBackground::Show() {
  if (visible_) return;
  visible_ = true;
  fadingInCount_ = FadeFrames;
}

void FadingBackground::Hide() {
  if (!visible_) return;
  if (fadingInCount_ > 0) {
    fadingOutCount_ = fadingInCount_;
    fadingInCount_ = 0;
    return;
  }
  fadingOutCount_ = FadeFrames;
}

bool FadingBackground::Update() {
  if (fadingInCount_ > 0) fadingInCount_--;
  if (fadingOutCount_ == 0) return false;
  fadingOutCount_--;
  if (fadingOutCount_ > 0) return false;
  // Cleared before the callback, so that a Show from inside it starts a new fade-in.
  visible_ = false;
  if (callback_) {
    // A copy, so that a callback that drops this background's owner does
    // not end its own function object while it runs.
    Callback callback = callback_;
    callback(*this);
  }
  // Reads no member, since the callback may have destroyed this object.
  return true;
}

double FadingBackground::Alpha() const {
  if (!visible_) return 0;
  double alpha = 1;
  if (fadingInCount_ > 0) alpha = 1 - static_cast<double>(fadingInCount_) / FadeFrames;
  if (fadingOutCount_ > 0) alpha = static_cast<double>(fadingOutCount_) / FadeFrames;
  return alpha;
}

void FadingBackground::Draw(Canvas& target) const {
  const double alpha = Alpha();
  if (alpha == 0) return;
  // Rounded down in 8 bits, then widened: alpha 0.6 gives 115, then 115 * 257 = 29555.
  const auto a = static_cast<uint16_t>(std::floor(BackdropAlpha * alpha) * 257);
  auto [w, h] = target.Size();
  target.DrawRect(0, 0, w, h, veskel::RGBA64{0, 0, 0, a});
}

}  // namespace ui2
