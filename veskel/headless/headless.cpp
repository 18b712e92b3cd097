#include "veskel/headless/headless.h"

#include "base/fatal.h"
#include "veskel/internal/graphicscommand/recording_graphics.h"
#include "veskel/internal/mipmap/mipmap.h"

namespace veskel::headless {
namespace {

// The program's one driver, made the engine's on first use; kept past exit,
// as the engine's layers may reach it then.
graphicscommand::RecordingGraphics& Driver() {
  static auto* driver = [] {
    auto* made = new graphicscommand::RecordingGraphics;
    mipmap::SetGraphicsDriver(made);
    return made;
  }();
  return *driver;
}

}  // namespace

base::Result<> BeginFrame() { return mipmap::BeginFrame(Driver()); }

base::Result<> EndFrame() {
  base::Result<> ended = mipmap::EndFrame(Driver());
  // The record of the frame's calls is not kept: a long run would grow it.
  Driver().ClearCalls();
  return ended;
}

Frame::Frame() {
  if (base::Result<> r = BeginFrame(); !r) base::Fatalf("headless: BeginFrame failed: %v", r.error());
}

Frame::~Frame() {
  if (base::Result<> r = EndFrame(); !r) base::Fatalf("headless: EndFrame failed: %v", r.error());
}

}  // namespace veskel::headless
