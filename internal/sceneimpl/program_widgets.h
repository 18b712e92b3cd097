// ProgramWidgets: the portrait settings scenes' widgets (portrait.h) as the
// portrait widget set's own buttons, labels, sliders, switches, popups and
// credits roll, over the program's widget services.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "internal/sceneimpl/portrait.h"
#include "internal/ui/env.h"

namespace sceneimpl {

class ProgramWidgets final : public PortraitWidgets {
 public:
  // The services outlive the widgets.
  explicit ProgramWidgets(ui::Env env) : env_(env) {}

  std::unique_ptr<Button> NewTextButton(int64_t x, int64_t y, int64_t width, int64_t height,
                                        std::string soundName) override;
  std::unique_ptr<Button> NewImageButton(int64_t x, int64_t y, std::string_view image, std::string_view pressedImage,
                                         std::string soundName) override;
  std::unique_ptr<Label> NewLabel(int64_t x, int64_t y) override;
  std::unique_ptr<Slider> NewSlider(int64_t x, int64_t y, int64_t width, int64_t min, int64_t max,
                                    int64_t value) override;
  std::unique_ptr<SwitchButton> NewSwitchButton(int64_t x, int64_t y, bool on) override;
  std::unique_ptr<Popup> NewPopup(int64_t screenWidth, int64_t y, int64_t height) override;
  std::unique_ptr<Credits> NewCredits(bool china) override;
  std::pair<int64_t, int64_t> ImageSize(std::string_view image) override;

 private:
  ui::Env env_;
};

}  // namespace sceneimpl
