/*
 * Drives the layer's frame cycle over the process-wide state. Initialising stores the driver's
 * NeedsRestoring answer, and that flag then decides whether a frame's end reads stale images back
 * and whether a frame's start looks for a lost device. With restoring off, the end stops after the
 * flush and the start returns at once.
 */
#include "veskel/internal/restorable/restorable.h"

#include "veskel/internal/restorable/registry.h"

namespace veskel::restorable {

base::Result<> InitializeGraphicsDriverState(graphicsdriver::Graphics& graphics) {
  State& s = CurrentState();
  s.initialized = true;
  s.needsRestoring = graphics.NeedsRestoring();
  return graphicscommand::InitializeGraphicsDriverState(graphics);
}

int MaxImageSize(graphicsdriver::Graphics& graphics) { return graphicscommand::MaxImageSize(graphics); }

bool NeedsRestoring() { return CurrentState().needsRestoring; }

base::Result<> ResolveStaleImages(graphicsdriver::Graphics& graphics) {
  State& s = CurrentState();
  // When the flush fails the kept bytes stay, since queued uploads may still point at them.
  if (base::Result<> r = graphicscommand::FlushCommands(graphics); !r) return r;
  // Every queued upload has run.
  s.keepUntilFlush.clear();
  if (!s.needsRestoring) return {};
  return s.registry.ReadStaleImagesBack(graphics);
}

base::Result<> RestoreIfNeeded(graphicsdriver::Graphics& graphics) {
  State& s = CurrentState();
  if (!s.needsRestoring) return {};
  base::Result<bool> lost = s.registry.DeviceLost(graphics);
  if (!lost) return std::unexpected(lost.error());
  if (!*lost) return {};
  if (base::Result<> r = graphicscommand::ResetGraphicsDriverState(graphics); !r) {
    // A device that is not ready counts as success without a rebuild, which is left to a later
    // call.
    if (r.error().Is(graphicsdriver::GraphicsNotReady())) return {};
    return r;
  }
  return s.registry.Restore(graphics);
}

base::Result<> DumpImages(graphicsdriver::Graphics& graphics, const std::string& dir) {
  std::string path = dir;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += "*.png";
  for (Image* image : CurrentState().registry.Images()) {
    if (base::Result<> r = image->Dump(graphics, path, false, {0, 0, image->Width(), image->Height()}); !r) return r;
  }
  return {};
}

}  // namespace veskel::restorable
