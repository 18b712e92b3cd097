// ProgramServices: the widgets' services as the program has them: sound
// effects through the game's audio manager, images from the asset store and
// the built-in images, and the engine window's fullscreen state.
//
//   ui2::ProgramServices services;
//   ui2::Env env{input::TheInput(), services, services};
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "internal/ui2/env.h"

namespace ui2 {

class ProgramServices final : public SoundPlayer, public ImageSource, public WindowState {
 public:
  void PlaySE(const std::string& name, double volume) override;
  std::shared_ptr<veskel::Image> AssetImage(std::string_view path) override;
  std::shared_ptr<veskel::Image> BuiltInImage(std::string_view name) override;
  bool IsFullscreen() const override;
};

}  // namespace ui2
