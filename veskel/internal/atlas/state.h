// The atlas's textures and process-wide state, and the operations on images
// that run under the frame lock (internal to the package).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

#include "veskel/internal/atlas/atlas.h"
#include "veskel/internal/atlas/frame_gate.h"
#include "veskel/internal/atlas/temporary_bytes.h"
#include "veskel/internal/restorable/restorable.h"

namespace veskel::atlas {

// Width of the transparent border around each image inside its texture.
inline constexpr int paddingSize = 1;
// Smallest page side from the first frame on.
inline constexpr int minimumPageSize = 1024;

// One texture: a page shared by images, or the texture of one image.
struct Backend {
  std::shared_ptr<restorable::Image> restorable;
  // The page's allocator; none for a texture of one image.
  std::optional<packing::Page> page;
};

struct State {
  // 0 until the first frame.
  int MinSize = 0;
  int MaxSize = 0;
  bool InitTried = false;
  // The backends that have a page, in order of creation.
  std::vector<std::shared_ptr<Backend>> Backends;
  // Images with a texture of their own that served as a source this frame.
  std::unordered_set<std::shared_ptr<Image>> ImagesToPutOnAtlas;
  std::mutex DeferredM;
  std::vector<std::function<void()>> Deferred;
  // Closed from start-up until the first BeginFrame.
  FrameGate FrameLock{false};
  // Set while another lock stands in for the frame lock (StandInForFrameLock):
  // written by the frame's own thread, read by the holders of that lock.
  std::atomic<bool> FrameLockStoodIn{false};
  TemporaryBytes TemporaryBuffer;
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

// Queues an action for the next BeginFrame.
void Defer(std::function<void()> action);

// Where a draw's coordinates move to: the destination's corner in its
// texture and source 0's.
struct DrawOffsets {
  float dx = 0, dy = 0;
  float ox = 0, oy = 0;
};

class ImageOps {
 public:
  static bool CanBePutOnAtlas(const Image& image);
  static void Allocate(Image& image, bool putOnAtlas);
  static void EnsureIsolated(Image& image);
  // Adds the image to the set of images to put back, or takes it out.
  static void AddToPutOnAtlas(Image& image);
  static void RemoveFromPutOnAtlas(Image& image);
  static void DrawTriangles(Image& dst, const Bindings& bindings, std::span<float> vertices,
                            std::span<const uint16_t> indices, const affine::ColorMPtr& colorM,
                            const graphicsdriver::DrawState& state, bool keepOnAtlas);
  static void DrawQuad(Image& dst, Image& src, const graphicsdriver::Quad& quad, const affine::ColorMPtr& colorM,
                       const graphicsdriver::DrawState& state);
  static void DrawQuads(Image& dst, Image& src, std::span<const graphicsdriver::Quad> quads,
                        const affine::ColorMPtr& colorM, const graphicsdriver::DrawState& state);
  static void ReplacePixels(Image& image, std::span<const uint8_t> pix, std::span<const uint8_t> mask);
  static base::Result<restorable::RGBA> At(Image& image, graphicsdriver::Graphics& graphics, int x, int y);
  static void Dispose(Image& image, bool markDisposed);
  static base::Result<> PutOnAtlas(Image& image, graphicsdriver::Graphics& graphics);
  // A draw's steps around its vertices: the checks and allocations before,
  // with the offsets they give, and the draw below with its bookkeeping.
  static DrawOffsets PrepareDraw(Image& dst, const Bindings& bindings, bool keepOnAtlas);
  static void SubmitDraw(Image& dst, const Bindings& bindings, std::span<const float> vertices,
                         std::span<const uint16_t> indices, const affine::ColorMPtr& colorM,
                         const graphicsdriver::DrawState& state, const DrawOffsets& offsets);
  // SubmitDraw of a run of quads of one source (32 floats each).
  static void SubmitQuads(Image& dst, Image& src, std::span<const float> vertices, const affine::ColorMPtr& colorM,
                          const graphicsdriver::DrawState& state, const DrawOffsets& offsets);
  // The state a draw goes down with: its regions moved by the offsets.
  static graphicsdriver::DrawState MovedState(const graphicsdriver::DrawState& state, const Image* first,
                                              const DrawOffsets& offsets);
  // Counts a draw's sources to be put (back) on a page.
  static void NoteSources(const Bindings& bindings);
  // Releases a placement that outlived its image.
  static void DisposePlacement(const std::shared_ptr<Backend>& backend, packing::Node* node);
  static void DisposeShader(Shader& shader);
  // Counts a frame as a source for every image in the set and puts back
  // those that served enough frames.
  static base::Result<> PutImagesOnAtlas(graphicsdriver::Graphics& graphics);
};

}  // namespace veskel::atlas
