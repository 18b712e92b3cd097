/*
 * Shows two labelled switches, built on the first Update, that start from the game's current flags
 * and write changes back through callbacks holding this panel's address.
 */
#include "internal/debug/debug.h"

namespace debug {

void DevConfigPanel::Update(int64_t offscreenWidth, int64_t offscreenHeight) {
  screenWidth_ = offscreenWidth;
  // Positions are fixed on the first call; a later resize only changes the width passed to the
  // switches.
  if (!initialized_) {
    // Layout units of three offscreen pixels.
    const int64_t baseX = (offscreenWidth / 3 - 120) / 2;
    // A height of 1080 gives (1080 - 640) / 6 = 73 units.
    const int64_t baseY = (offscreenHeight - 640) / 6;
    markerLabel_ = widgets_.NewLabel(baseX, baseY + 32, "Marker idden");
    markerButton_ = widgets_.NewSwitchButton(baseX + 72, baseY + 30, game_.MarkerAlwaysHidden(),
                                             [this](bool on) { game_.SetMarkerAlwaysHidden(on); });
    windowLabel_ = widgets_.NewLabel(baseX, baseY + 56, "Window Hidden");
    windowButton_ = widgets_.NewSwitchButton(baseX + 72, baseY + 54, game_.WindowAlwaysHidden(),
                                             [this](bool on) { game_.SetWindowAlwaysHidden(on); });
    initialized_ = true;
  }
  markerButton_->Update(screenWidth_);
  windowButton_->Update(screenWidth_);
}

void DevConfigPanel::Draw(ui2::Canvas& screen) {
  // The widgets exist only after the first Update.
  if (!initialized_) return;
  markerLabel_->Draw(screen);
  markerButton_->Draw(screen);
  windowLabel_->Draw(screen);
  windowButton_->Draw(screen);
}

}  // namespace debug
