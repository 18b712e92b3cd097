/*
 * Works through a queue of screenshots, one for each pair of size and language, over successive
 * updates. Update sets the scene manager up for the first entry and counts; TryDump encodes the
 * picture once the count passes one and removes the entry, which makes the next Update switch.
 * When the queue is empty, Update restores the screen and the original language once.
 */
#include "internal/screenshot/screenshot.h"

#include "internal/lang/lang.h"
#include "veskel/image.h"

namespace screenshot {

Screenshot::Screenshot(const std::vector<Size>& sizes, const std::vector<languagetag::Language>& langs)
    : origLang_(lang::Get()) {
  int64_t serial = 0;
  for (const Size& size : sizes) {
    // Serials are unique, so Update notices a new entry even if size and language repeat.
    for (const languagetag::Language& lang : langs) screenshots_.push_back({size, lang, ++serial});
  }
}

Screenshot::~Screenshot() {
  if (pseudoScreen_ != nullptr) pseudoScreen_->Dispose();
}

void Screenshot::Update(SceneManager& sceneManager) {
  if (screenshots_.empty()) {
    if (!finished_) {
      sceneManager.ResetPseudoScreen();
      sceneManager.SetLanguage(origLang_);
      finished_ = true;
    }
    return;
  }
  const Pending& first = screenshots_.front();
  if (currentScreenshot_ != first.Serial) {
    if (pseudoScreen_ != nullptr) pseudoScreen_->Dispose();
    pseudoScreen_ = veskel::NewImage(first.Size.Width, first.Size.Height);
    sceneManager.SetPseudoScreen(pseudoScreen_);
    sceneManager.SetLanguage(first.Lang);
    screenshotCount_ = 0;
    currentScreenshot_ = first.Serial;
  }
  screenshotCount_++;
}

base::Result<std::optional<Shot>> Screenshot::TryDump() {
  // The Update that switches leaves the count at 1, so the earliest dump comes after the second
  // Update for an entry.
  if (screenshots_.empty() || screenshotCount_ <= 1 || pseudoScreen_ == nullptr) return std::optional<Shot>();
  const Pending& first = screenshots_.front();
  // Transparent parts of the scene come out black.
  std::shared_ptr<veskel::Image> flat = veskel::NewImage(first.Size.Width, first.Size.Height);
  flat->Fill(veskel::RGBA64{0, 0, 0, 0xFFFF});
  flat->DrawImage(*pseudoScreen_);
  base::Result<std::vector<uint8_t>> png = EncodePNG(*flat);
  flat->Dispose();
  // A failure leaves the entry in the queue, so the next call tries it again.
  if (!png) return base::Fail("screenshot: %w", png.error());
  // Built before the erase, which invalidates the reference first.
  Shot shot{std::move(*png), first.Size.Width, first.Size.Height, first.Lang};
  screenshots_.erase(screenshots_.begin());
  return std::optional<Shot>(std::move(shot));
}

}  // namespace screenshot
