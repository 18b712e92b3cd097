// The image layer's one lock and the frames it opens to other threads.
//
// Every image operation of any thread holds the layer's lock for its whole
// length (LayerLock), so the operations of all threads run one after
// another, each whole. The lock is one atomic increment to take and a store
// to give back. While a frame is open nothing reaches the layers below but
// under it, so it stands in for the atlas's frame lock then
// (atlas::StandInForFrameLock): a draw of the frame takes this one lock
// where it used to take the frame lock.
//
// A frame is open from BeginFrame to EndFrame, which take the lock to open
// and close it. Once frames have begun, an operation of a thread that runs
// none waits between frames for the next one, holding nothing, so a
// disposal or a look at what the layer keeps (LayerAccess::Anytime, which
// never waits for a frame) is never stuck behind it. Before the first frame
// every operation runs at once, the layers below queueing what needs a
// texture. A thread that runs frames makes no operation between them (its
// draws would wait for the frame lock it closed).
//
//   mipmap::BeginFrame(driver);
//   { const mipmap::LayerLock lock; /* an image operation */ }
//   mipmap::EndFrame(driver);
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "base/error.h"

namespace veskel::graphicsdriver {
class Graphics;
}

namespace veskel::mipmap {

// Whether taking the lock waits for a frame in progress.
enum class LayerAccess {
  // An image operation: once frames have begun, one of a thread that runs
  // no frames waits for a frame in progress.
  Operation,
  // A disposal, or a look at what the layer keeps: never waits for a frame.
  Anytime,
};

// How deep the calling thread holds the layer's lock (0: not at all).
inline thread_local int heldLayerLockDepth = 0;

// Holds the layer's lock for the calling thread while it lives; nothing
// more when the thread holds it already (inline, as the layers' operations
// nest).
class LayerLock {
 public:
  explicit LayerLock(LayerAccess access = LayerAccess::Operation) {
    if (heldLayerLockDepth > 0) {
      ++heldLayerLockDepth;
    } else {
      TakeLayerLock(access);
    }
  }
  ~LayerLock() {
    if (--heldLayerLockDepth == 0) GiveLayerLock();
  }
  LayerLock(const LayerLock&) = delete;
  LayerLock& operator=(const LayerLock&) = delete;

 private:
  // The outermost hold's taking (depth 0 to 1) and giving back.
  static void TakeLayerLock(LayerAccess access);
  static void GiveLayerLock();
};

// LayerLock for a run of operations of the calling thread, until
// ReleaseLayerLock on the same thread.
void HoldLayerLock();
void ReleaseLayerLock();

// The lock and the frames, in the layer's State.
struct LayerLockState {
  // A ticket lock: fair, so that a thread making operations back to back
  // does not keep the frame loop waiting.
  std::atomic<uint32_t> NextTicket{0};
  std::atomic<uint32_t> Serving{0};
  // Under the lock.
  bool FramesBegun = false;
  bool FrameOpen = false;
  // The frames opened, changed under both the lock and WaitM; the threads
  // waiting for the next one.
  uint64_t Openings = 0;
  int Waiters = 0;
  std::mutex WaitM;
  std::condition_variable Changed;
};

// The buffered layer's BeginFrame, then the frame opened to other threads.
base::Result<> BeginFrame(graphicsdriver::Graphics& graphics);
// Under the lock: the frame closed to other threads, the draws held back
// for a redraw sent down, `beforeEnd` (when set), the buffered layer's
// EndFrame and the frame's vertex storage reset (an operation of another
// thread takes its vertices from it, so none may come in between).
base::Result<> EndFrame(graphicsdriver::Graphics& graphics, const std::function<void()>& beforeEnd = nullptr);
// EndFrame after a fault in the frame: the frame still ends, a second
// fault on the way giving way to the first.
void EndFrameAfterFault(graphicsdriver::Graphics& graphics);

// Waits until `n` threads wait for a frame in progress (for tests).
void AwaitFrameWaiters(int n);

}  // namespace veskel::mipmap
