/*
 * Probes and initialises the shared driver on the first call; release() gives up ownership, so no
 * driver destructor runs when the test program exits.
 */
#include "veskel/internal/graphicsdriver/directx/testing_windows.h"

#include "base/fatal.h"
#include "veskel/internal/graphicscommand/graphicscommand.h"

namespace veskel::graphicsdriver::directx {

Graphics& TestGraphics() {
  static Graphics* const graphics = [] {
    auto g = Graphics::Probe({});
    if (!g) base::Fatal(g.error().Message());
    if (auto r = graphicscommand::InitializeGraphicsDriverState(**g); !r) base::Fatal(r.error().Message());
    return g->release();
  }();
  return *graphics;
}

}  // namespace veskel::graphicsdriver::directx
