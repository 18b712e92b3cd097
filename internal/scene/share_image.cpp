// The manager's share images: the current scene drawn into an image of the
// share size in the interface language, sent to the requester as a PNG.
#include "base/fatal.h"
#include "internal/data/project.h"
#include "internal/lang/lang.h"
#include "internal/scene/manager.h"
#include "veskel/image.h"

namespace scene {
namespace {

// The size of a share image, a tall phone screen.
constexpr screenshot::Size ShareImageSize{480, 1040};

}  // namespace

void Manager::UpdateScreenshot() {
  if (screenshot_ == nullptr && needsSharingScreenshot_) {
    screenshot_ = std::make_unique<screenshot::Screenshot>(std::vector<screenshot::Size>{ShareImageSize},
                                                           std::vector<languagetag::Language>{lang::Get()});
  }
  if (screenshot_ == nullptr) return;
  screenshot_->Update(*this);
  if (screenshot_->IsFinished()) screenshot_.reset();
}

void Manager::SetPseudoScreen(std::shared_ptr<veskel::Image> image) {
  if (!origLogicalSize_) origLogicalSize_ = Size{logicalWidth_, logicalHeight_};
  if (frozenScreen_ == nullptr) {
    frozenScreen_ = veskel::NewImage(logicalWidth_, logicalHeight_);
    // The scenes as they are now; the job is not asked for its image here.
    DrawWithScale(*frozenScreen_);
  }
  const auto [width, height] = image->Size();
  pseudoScreen_ = std::move(image);
  SetScreenSize(width, height);
}

void Manager::ResetPseudoScreen() {
  pseudoScreen_ = nullptr;
  if (frozenScreen_ != nullptr) frozenScreen_->Dispose();
  frozenScreen_ = nullptr;
  if (origLogicalSize_) SetScreenSize(origLogicalSize_->Width, origLogicalSize_->Height);
  origLogicalSize_.reset();
}

void Manager::DumpScreenshot() {
  if (screenshot_ == nullptr) return;
  base::Result<std::optional<screenshot::Shot>> shot = screenshot_->TryDump();
  if (!shot) base::Fatal(shot.error().Message());
  if (!*shot || !needsSharingScreenshot_) return;
  const data::System* system = game_ != nullptr ? game_->System.get() : nullptr;
  const std::string title = system != nullptr ? ProjectText(system->GameName) : "";
  const std::string message = system != nullptr ? ProjectText(system->ScreenshotMessage) : "";
  RequestShareImage(0, title, message, std::move((*shot)->PNG));
  needsSharingScreenshot_ = false;
}

}  // namespace scene
