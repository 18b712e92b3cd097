// The layer's process-wide state: every live image and shader, the driver's
// answer to NeedsRestoring, the empty image that clearing draws sample, and
// the bytes that queued uploads still reference (internal to the package).
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "veskel/internal/restorable/restorable.h"

namespace veskel::restorable {

class Registry {
 public:
  void Add(Image* image) { images_.insert(image); }
  void Remove(Image* image);
  void Add(Shader* shader) { shaders_.insert(shader); }
  void Remove(Shader* shader) { shaders_.erase(shader); }

  // Makes stale every image whose history reads from `target`. Repeated
  // writes to one image walk the images once.
  void MakeStaleIfDependingOn(const Image* target);
  void MakeStaleIfDependingOnShader(const Shader* shader);
  // Reads every stale image that is neither volatile nor a screen back
  // into its known pixels; the dependants shortcut starts again.
  base::Result<> ReadStaleImagesBack(graphicsdriver::Graphics& graphics);
  // Whether the textures are lost, asked of one image that is not a
  // screen (a lost device loses them all) after a flush.
  base::Result<bool> DeviceLost(graphicsdriver::Graphics& graphics);
  // Rebuilds every shader and image on a fresh device, sources first.
  base::Result<> Restore(graphicsdriver::Graphics& graphics);
  // The live images in the order they were made.
  std::vector<Image*> Images() const;
  bool empty() const { return images_.empty() && shaders_.empty(); }

 private:
  std::unordered_set<Image*> images_;
  std::unordered_set<Shader*> shaders_;
  const Image* lastTarget_ = nullptr;
};

struct State {
  Registry registry;
  bool needsRestoring = false;
  bool initialized = false;
  // A 3 x 3 opaque white image, made on first need.
  std::shared_ptr<Image> emptyImage;
  // Counts the rebuildings of every image.
  uint64_t restoreGeneration = 0;
  // Zeros for clearing uploads; never written.
  SharedBytes zeros;
  // Bytes of queued uploads; dropped after the frame end's flush.
  std::vector<SharedBytes> keepUntilFlush;
};

// The package's process-wide state, reached through CurrentState() only; a
// test makes a fresh one (CreateState, SetCurrentState, DestroyState; see
// base/current.h). The process default is kept at exit: its images would
// queue their release then, after the command queue may be gone.
State& CurrentState();
State* CreateState();
// Ends a state made by CreateState; the process default becomes current
// again when it was current.
void DestroyState(State* state);
// Makes state current; null makes the process default current again.
void SetCurrentState(State* state);

// A fresh state for a test that switches restoring on or off: no image may
// be live but the empty image, which goes too.
void ResetState();

// The empty image, made on its first use.
Image& EnsureEmptyImage();
// Clears the GPU-side image's whole texture by a draw from the empty image.
void ClearImage(graphicscommand::Image& image);

}  // namespace veskel::restorable
