// The ui's image layer over the mipmaps: fills and pixel reads.
#include "base/current.h"
#include "base/fatal.h"
#include "veskel/internal/graphicsdriver/vertices.h"
#include "veskel/internal/hooks/fatal_error.h"
#include "veskel/internal/mipmap/mipmap.h"

namespace veskel::mipmap {
namespace {

base::Current<State, base::AtExit::Keep> current;

// The source of every fill: 3 x 3 opaque white pixels, of which the centre
// one is sampled. It lives to the end of the process and is never released
// (its release would run after the atlas's state is gone). The holder stays
// reachable, so leak checkers do not count it.
Mipmap& EmptyImage() {
  static std::shared_ptr<Mipmap>* const empty = [] {
    auto* m = new std::shared_ptr<Mipmap>(New(3, 3));
    (*m)->ReplacePixels(std::vector<uint8_t>(36, 255), 0, 0, 3, 3);
    return m;
  }();
  return **empty;
}

}  // namespace

void Fill(Mipmap& dst, float r, float g, float b, float a, int x, int y, int width, int height) {
  const LayerLock lock;
  Mipmap& empty = EmptyImage();
  const auto ew = static_cast<float>(empty.Width());
  const auto eh = static_cast<float>(empty.Height());
  std::span<float> v = graphicsdriver::QuadVertices(1, 1, ew - 1, eh - 1, static_cast<float>(dst.Width()), 0, 0,
                                                    static_cast<float>(dst.Height()), 0, 0, r, g, b, a);
  dst.DrawTriangles({.Sources = {&empty}}, v, graphicsdriver::QuadIndices, affine::Identity(),
                    {.Mode = graphicsdriver::CompositeModeCopy,
                     .DstRegion = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                                   static_cast<float>(height)}},
                    true);
}

State::State() : OwnFatalError(std::make_unique<hooks::FatalError>()) {}
State::~State() = default;

PLAYER_CURRENT_STATE_FUNCTIONS(State, current)

void SetGraphicsDriver(graphicsdriver::Graphics* graphics) { CurrentState().Graphics.store(graphics); }

void SetFatalError(hooks::FatalError* fatal) { CurrentState().RunFatalError.store(fatal); }

hooks::FatalError& TheFatalError() {
  State& state = CurrentState();
  hooks::FatalError* set = state.RunFatalError.load();
  return set ? *set : *state.OwnFatalError;
}

RGBA ReadPixel(Mipmap& m, int x, int y) {
  hooks::FatalError& fatal = TheFatalError();
  if (fatal.Error()) return {};
  graphicsdriver::Graphics* graphics = CurrentState().Graphics.load();
  if (!graphics) base::Fatal("mipmap: no graphics driver to read pixels with");
  base::Result<RGBA> c = m.At(*graphics, x, y);
  if (!c) {
    fatal.SetError(c.error());
    return {};
  }
  return *c;
}

}  // namespace veskel::mipmap
