#include "veskel/internal/mipmap/layer_lock.h"

#include <chrono>
#include <thread>
#include <utility>

#include "base/fatal.h"
#include "veskel/internal/buffered/buffered.h"
#include "veskel/internal/graphicsdriver/vertices.h"
#include "veskel/internal/mipmap/mipmap.h"

namespace veskel::mipmap {
namespace {

// The lock the calling thread holds (heldLayerLockDepth > 0).
thread_local LayerLockState* heldLock = nullptr;
// Whether the calling thread has begun a frame: its operations never wait
// for one.
thread_local bool runsFrames = false;

// Waits for the turn of `ticket`: spinning first, as the lock is held for
// one operation, then giving the processor away, as a read-back may hold it
// for long.
[[gnu::noinline]] void AwaitTurn(LayerLockState& s, uint32_t ticket) {
  for (int tries = 0; s.Serving.load(std::memory_order_acquire) != ticket; ++tries) {
    if (tries < 100) continue;
    if (tries < 2000) {
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  }
}

void Acquire(LayerLockState& s) {
  const uint32_t ticket = s.NextTicket.fetch_add(1, std::memory_order_relaxed);
  if (s.Serving.load(std::memory_order_acquire) != ticket) AwaitTurn(s, ticket);
}

void Release(LayerLockState& s) {
  s.Serving.store(s.Serving.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

// Between frames, with the lock held: gives it back, waits for the next
// frame holding nothing and takes it again, until a frame is open.
[[gnu::noinline]] void AwaitOpenFrame(LayerLockState& s) {
  while (s.FramesBegun && !s.FrameOpen) {
    const uint64_t seen = s.Openings;
    Release(s);
    {
      std::unique_lock lock(s.WaitM);
      ++s.Waiters;
      s.Changed.notify_all();
      s.Changed.wait(lock, [&] { return s.Openings != seen; });
      --s.Waiters;
    }
    Acquire(s);
  }
}

void Take(LayerAccess access) {
  LayerLockState& s = CurrentState().Layer;
  Acquire(s);
  if (access == LayerAccess::Operation && !runsFrames) AwaitOpenFrame(s);
  heldLock = &s;
  heldLayerLockDepth = 1;
}

void CheckHoldsNothing(const char* message) {
  if (heldLayerLockDepth > 0) base::Fatal(message);
}

// Under the lock: from here another thread's operation waits for the next
// frame, and the atlas's frame lock is taken again, to be closed.
void CloseFrame(LayerLockState& s) {
  s.FrameOpen = false;
  buffered::EndFrameLockStandIn();
}

}  // namespace

void LayerLock::TakeLayerLock(LayerAccess access) { Take(access); }

void LayerLock::GiveLayerLock() { Release(*std::exchange(heldLock, nullptr)); }

void HoldLayerLock() {
  if (heldLayerLockDepth > 0) {
    ++heldLayerLockDepth;
    return;
  }
  Take(LayerAccess::Operation);
}

void ReleaseLayerLock() {
  if (heldLayerLockDepth == 0) base::Fatal("mipmap: the layer's lock is released without a hold");
  if (--heldLayerLockDepth == 0) Release(*std::exchange(heldLock, nullptr));
}

base::Result<> BeginFrame(graphicsdriver::Graphics& graphics) {
  CheckHoldsNothing("mipmap: a frame cannot begin while this thread holds the layer's lock");
  runsFrames = true;
  if (base::Result<> r = buffered::BeginFrame(graphics); !r) return r;
  LayerLockState& s = CurrentState().Layer;
  Acquire(s);
  s.FramesBegun = true;
  s.FrameOpen = true;
  // Every user of the layers below holds this lock until the frame closes.
  buffered::StandInForFrameLock();
  {
    std::lock_guard lock(s.WaitM);
    ++s.Openings;
    if (s.Waiters > 0) s.Changed.notify_all();
  }
  Release(s);
  return {};
}

base::Result<> EndFrame(graphicsdriver::Graphics& graphics, const std::function<void()>& beforeEnd) {
  CheckHoldsNothing("mipmap: the frame cannot end while this thread holds the layer's lock");
  const LayerLock lock(LayerAccess::Anytime);
  CloseFrame(*heldLock);
  // Draws held back for a redraw belong to this frame.
  EndHeldRedraws();
  if (beforeEnd) beforeEnd();
  return graphicsdriver::LockAndResetVertices([&] { return buffered::EndFrame(graphics); });
}

void EndFrameAfterFault(graphicsdriver::Graphics& graphics) {
  const LayerLock lock(LayerAccess::Anytime);
  CloseFrame(*heldLock);
  try {
    EndHeldRedraws();
  } catch (...) {
  }
  (void)graphicsdriver::LockAndResetVertices([&] { return buffered::EndFrame(graphics); });
}

void AwaitFrameWaiters(int n) {
  LayerLockState& s = CurrentState().Layer;
  std::unique_lock lock(s.WaitM);
  s.Changed.wait(lock, [&] { return s.Waiters >= n; });
}

}  // namespace veskel::mipmap
