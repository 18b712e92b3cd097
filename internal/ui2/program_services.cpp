/*
 * Forwards each widget service to the program's global facilities and keeps no state; the asset
 * store is looked up again at each call, so an image comes from the store current at that moment.
 */
#include "internal/ui2/program_services.h"

#include "internal/assets/assets.h"
#include "internal/assets/embedded/embedded.h"
#include "internal/audio/audio.h"
#include "veskel/window.h"

namespace ui2 {

void ProgramServices::PlaySE(const std::string& name, double volume) { audio::PlaySE(name, volume); }

std::shared_ptr<veskel::Image> ProgramServices::AssetImage(std::string_view path) {
  return assets::CurrentState().Assets.GetImage(path);
}

std::shared_ptr<veskel::Image> ProgramServices::BuiltInImage(std::string_view name) { return embedded::Get(name); }

bool ProgramServices::IsFullscreen() const { return veskel::IsFullscreen(); }

}  // namespace ui2
