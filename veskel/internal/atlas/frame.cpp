/*
 * Runs the atlas's frame cycle on the shared State. BeginFrame initialises on its first call,
 * restores if needed, runs the deferred actions, puts images back on pages and opens the frame
 * lock on its way out; EndFrame closes that lock and flushes. The two must alternate, since
 * opening an open gate is fatal and closing a closed one waits. Page figures are summed from the
 * packing trees on request.
 */
#include "base/fatal.h"
#include "veskel/internal/atlas/state.h"

namespace veskel::atlas {
namespace {

// Opens the frame lock when the scope ends, whatever the way out.
class OpenFrameLockAtEnd {
 public:
  OpenFrameLockAtEnd() = default;
  ~OpenFrameLockAtEnd() { CurrentState().FrameLock.Unlock(); }
  // A copy would open the gate a second time when destroyed, which is fatal.
  OpenFrameLockAtEnd(const OpenFrameLockAtEnd&) = delete;
  OpenFrameLockAtEnd& operator=(const OpenFrameLockAtEnd&) = delete;
};

}  // namespace

void StandInForFrameLock() { CurrentState().FrameLockStoodIn.store(true, std::memory_order_relaxed); }

void EndFrameLockStandIn() {
  if (!CurrentState().FrameLockStoodIn.exchange(false, std::memory_order_relaxed)) {
    base::Fatal("atlas: the frame lock's stand-in ends without one");
  }
}

base::Result<> BeginFrame(graphicsdriver::Graphics& graphics) {
  // Declared first, so it is destroyed last: threads held at the gate get in only after the work
  // below, and also after an early return with an error.
  OpenFrameLockAtEnd open;
  State& s = CurrentState();
  if (!s.InitTried) {
    s.InitTried = true;
    if (base::Result<> r = restorable::InitializeGraphicsDriverState(graphics); !r) return r;
    if (!s.Backends.empty()) base::Fatal("atlas: all the images must be not on an atlas before the game starts");
    s.MaxSize = restorable::MaxImageSize(graphics);
    s.MinSize = minimumPageSize;
  }
  if (base::Result<> r = restorable::RestoreIfNeeded(graphics); !r) return r;

  std::vector<std::function<void()>> deferred;
  {
    std::lock_guard lock(s.DeferredM);
    // Only the swap happens under the mutex. An action may therefore take it itself without a
    // deadlock, and whatever is queued meanwhile waits for the next BeginFrame.
    deferred.swap(s.Deferred);
  }
  for (const std::function<void()>& action : deferred) action();

  return ImageOps::PutImagesOnAtlas(graphics);
}

base::Result<> EndFrame(graphicsdriver::Graphics& graphics) {
  State& s = CurrentState();
  if (s.FrameLockStoodIn.load(std::memory_order_relaxed)) {
    base::Fatal("atlas: the frame cannot end while its lock is stood in for");
  }
  s.FrameLock.Lock();
  s.TemporaryBuffer.ResetAtFrameEnd();
  if (base::Result<> r = restorable::ResolveStaleImages(graphics); !r) return r;
  // The flush ran every upload of the frame.
  s.TemporaryBuffer.ReleaseRetired();
  return {};
}

std::shared_ptr<Shader> NewShader(std::shared_ptr<const shaderir::Program> ir) {
  return std::shared_ptr<Shader>(new Shader(restorable::NewShader(std::move(ir))));
}

base::Result<> Shader::DriverStatus() const {
  if (!shader_ || !shader_->GPUShader()) return {};
  return shader_->GPUShader()->DriverStatus();
}

void Shader::MarkDisposed() {
  // The captured pointer keeps the shader alive until the action runs, even if the caller drops
  // the last reference. It needs an owning shared_ptr, which NewShader provides.
  Defer([self = shared_from_this()] { ImageOps::DisposeShader(*self); });
}

base::Result<> DumpImages(graphicsdriver::Graphics& graphics, const std::string& dir) {
  State& s = CurrentState();
  s.FrameLock.Lock();
  base::Result<> r = restorable::DumpImages(graphics, dir);
  s.FrameLock.Unlock();
  return r;
}

std::vector<PageInfo> Pages() {
  std::vector<PageInfo> pages;
  for (const std::shared_ptr<Backend>& b : CurrentState().Backends) {
    PageInfo info{.Side = b->page->Size()};
    std::vector<const packing::Node*> stack;
    if (b->page->root()) stack.push_back(b->page->root());
    while (!stack.empty()) {
      const packing::Node* n = stack.back();
      stack.pop_back();
      if (n->used()) info.UsedArea += int64_t{n->width()} * n->height();
      // A node has both children or none, so testing the first is enough.
      if (n->child0()) {
        stack.push_back(n->child0());
        stack.push_back(n->child1());
      }
    }
    pages.push_back(info);
  }
  return pages;
}

void AwaitFrameLockWaiters(int n) { CurrentState().FrameLock.AwaitWaiters(n); }

}  // namespace veskel::atlas
