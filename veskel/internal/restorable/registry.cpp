/*
 * Tracks the live images and shaders for two jobs: marking images stale when something their
 * recorded draws read changes, and rebuilding them after the device loses its textures. Reading
 * stale images back at a frame's end prepares for the second job, in which DeviceLost is asked
 * first and Restore runs on a yes. The sets hold raw pointers, so an image or shader has to be
 * removed before it dies.
 */
#include "veskel/internal/restorable/registry.h"

#include <algorithm>

#include "base/current.h"
#include "base/fatal.h"

namespace veskel::restorable {

namespace {
// Kept at exit: its images would queue their release at process exit,
// after the command queue may be gone.
base::Current<State, base::AtExit::Keep> current;
}  // namespace

PLAYER_CURRENT_STATE_FUNCTIONS(State, current)

void ResetState() {
  State& s = CurrentState();
  // The empty image is registered like the others, so it has to go before the check that nothing
  // is live.
  if (s.emptyImage) s.emptyImage->Dispose();
  if (!s.registry.empty()) base::Fatal("restorable: images live on at ResetState");
  s.emptyImage.reset();
  s.needsRestoring = false;
  s.initialized = false;
}

void Registry::Remove(Image* image) {
  images_.erase(image);
  // A later image may be made at the same address: it must not pass for
  // the image last checked.
  if (lastTarget_ == image) lastTarget_ = nullptr;
}

void Registry::MakeStaleIfDependingOn(const Image* target) {
  if (target == nullptr) base::Fatal("restorable: target must not be nil at makeStaleIfDependingOn");
  // Skipping the walk is right only while no image has come to depend on this target since the
  // last walk.
  if (target == lastTarget_) return;
  lastTarget_ = target;
  for (Image* image : images_) {
    if (!image->stale_ && image->dependsOn(target)) image->makeStale();
  }
}

void Registry::MakeStaleIfDependingOnShader(const Shader* shader) {
  if (shader == nullptr) base::Fatal("restorable: shader must not be nil at makeStaleIfDependingOnShader");
  for (Image* image : images_) {
    if (!image->stale_ && image->dependsOnShader(shader)) image->makeStale();
  }
}

std::vector<Image*> Registry::Images() const {
  std::vector<Image*> images(images_.begin(), images_.end());
  // The set's own order is arbitrary; sorting by ID makes it repeatable. The comparison reads
  // image_, so a disposed image must not be in the set.
  std::sort(images.begin(), images.end(), [](const Image* a, const Image* b) { return a->image_->ID() < b->image_->ID(); });
  return images;
}

base::Result<> Registry::ReadStaleImagesBack(graphicsdriver::Graphics& graphics) {
  // Images read back below stop being stale and may record draws again, so the next write has to
  // walk them even for the same target.
  lastTarget_ = nullptr;
  for (Image* image : Images()) {
    if (!image->stale_ || image->volatile_ || image->screen_) continue;
    if (base::Result<> r = image->readPixelsFromGPU(graphics); !r) return r;
  }
  return {};
}

base::Result<bool> Registry::DeviceLost(graphicsdriver::Graphics& graphics) {
  for (Image* image : Images()) {
    // The first image that is not a screen decides; with screens alone nothing is flushed and the
    // answer is false.
    if (image->screen_) continue;
    if (base::Result<> r = graphicscommand::FlushCommands(graphics); !r) return std::unexpected(r.error());
    return image->image_->IsInvalidated();
  }
  return false;
}

base::Result<> Registry::Restore(graphicsdriver::Graphics& graphics) {
  if (!CurrentState().needsRestoring) base::Fatal("restorable: restore cannot be called when restoring is disabled");
  ++CurrentState().restoreGeneration;
  for (Shader* shader : shaders_) {
    shader->shader_->Dispose();
    shader->shader_ = graphicscommand::NewShader(shader->ir_);
  }
  const std::vector<Image*> all = Images();
  for (Image* image : all) image->image_->Dispose();

  // Priority images first, then rounds of the images whose sources are
  // all rebuilt already.
  std::vector<Image*> sorted;
  std::vector<Image*> remaining;
  for (Image* image : all) (image->priority_ ? sorted : remaining).push_back(image);
  // If b draws from a and c from b, none with priority, the rounds are a, then b, then c. A round
  // that places no image means a cycle, which would loop for ever.
  while (!remaining.empty()) {
    std::vector<Image*> round;
    std::vector<Image*> later;
    for (Image* image : remaining) (image->hasDependency(remaining) ? later : round).push_back(image);
    if (round.empty()) base::Fatal("restorable: all dependencies must be already resolved but not");
    sorted.insert(sorted.end(), round.begin(), round.end());
    remaining = std::move(later);
  }
  for (Image* image : sorted) {
    if (base::Result<> r = image->restore(graphics); !r) return r;
  }
  return {};
}

}  // namespace veskel::restorable
