// The driver's records: the device with its queue, command list, fences,
// upload rings and two frame slots (graphics_windows.cpp), images and the
// draw call (image_windows.cpp), the root signature, descriptor heaps,
// constant blocks and pipeline states (pipelines_windows.cpp) and custom
// shaders (shader_windows.cpp).
//
// One command list records a flush's uploads, draws and read-backs in
// their order, so the GPU runs them in that order and no operation waits
// for another to finish first. Everything the CPU hands the GPU is written
// into the frame slot's upload ring. A frame slot is recycled (its ring,
// allocator, descriptors and disposed objects) when it is begun again,
// after its fence says the GPU is done with it: the one wait of a frame.
// A read-back waits for the work before it, as it must.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "veskel/internal/graphicsdriver/directx/bindings_windows.h"
#include "veskel/internal/graphicsdriver/directx/directx.h"
#include "veskel/internal/graphicsdriver/directx/upload_ring.h"
#include "veskel/internal/graphicsdriver/graphicsdriver.h"
#include "veskel/internal/shaderir/hlsl/hlsl.h"

namespace veskel::graphicsdriver::directx {

inline constexpr int FrameCount = 2;
inline constexpr int MaxImageSizeValue = 16384;
// Each draw pass takes a constant block and four source views, five
// descriptors in a row of its frame slot's share of the shader-visible
// heap; a frame that uses up its share waits for its passes so far.
inline constexpr int NumDescriptorsPerFrame = 1280;
inline constexpr int NumConstantBufferAndSourceTextures = 5;
inline constexpr int DescriptorSetsPerFrame = NumDescriptorsPerFrame / NumConstantBufferAndSourceTextures;

// Why the CPU waited for a fence: recycling the slot a flush begins in,
// reading pixels back, resizing the swap chain, running out of a slot's
// descriptors, or the driver's release.
enum class WaitReason : int { SlotReuse, ReadBack, Resize, Descriptors, Release, Count };

enum StencilMode : int {
  PrepareStencil = 0,
  DrawWithStencil = 1,
  NoStencil = 2,
};

class Graphics;

class Image final : public graphicsdriver::Image {
 public:
  Image(Graphics& graphics, ImageID id, int width, int height, bool screen);
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Unregisters the image; its GPU objects are released when its frame
  // slot is recycled.
  void Dispose() override;
  ImageID ID() const override { return id_; }
  bool IsInvalidated() override { return false; }
  base::Result<> ReadPixels(std::span<uint8_t> buf) override;
  base::Result<> ReplacePixels(std::span<const ReplacePixelsArgs> args) override;

  bool IsScreen() const { return screen_; }
  // The texture's size (the screen's exact size).
  int TextureWidth() const;
  int TextureHeight() const;
  ID3D12Resource* Resource() const;
  ID3D12Resource* StencilTexture() const { return stencil_.Get(); }

 private:
  friend class Graphics;

  base::Result<> createTexture();
  void transiteState(ID3D12GraphicsCommandList* list, D3D12_RESOURCE_STATES state);
  base::Result<> setAsRenderTarget(bool useStencil);
  base::Result<> ensureReadingStagingBuffer();
  void disposeImpl();

  Graphics& graphics_;
  ImageID id_;
  int width_;
  int height_;
  bool screen_;
  D3D12_RESOURCE_STATES state_;
  Com<ID3D12Resource> texture_;
  Com<ID3D12Resource> stencil_;
  D3D12_PLACED_SUBRESOURCE_FOOTPRINT layouts_{};
  UINT64 totalBytes_ = 0;
  Com<ID3D12Resource> readingStagingBuffer_;
  Com<ID3D12DescriptorHeap> rtvDescriptorHeap_;
  Com<ID3D12DescriptorHeap> dsvDescriptorHeap_;
};

class Shader final : public graphicsdriver::Shader {
 public:
  Shader(Graphics& graphics, ShaderID id, std::vector<shaderir::Type> uniformTypes, std::vector<int> uniformOffsets,
         Com<ID3DBlob> vertexShader, Com<ID3DBlob> pixelShader);
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  // Unregisters the shader; its pipelines and code are released when its
  // frame slot is recycled.
  void Dispose() override;
  ShaderID ID() const override { return id_; }

  const std::vector<shaderir::Type>& UniformTypes() const { return uniformTypes_; }
  const std::vector<int>& UniformOffsets() const { return uniformOffsets_; }
  // The pipeline state of (mode, stencil), made at its first use.
  base::Result<ID3D12PipelineState*> PipelineState(CompositeMode mode, StencilMode stencil);

 private:
  friend class Graphics;
  void disposeImpl();

  Graphics& graphics_;
  ShaderID id_;
  std::vector<shaderir::Type> uniformTypes_;
  std::vector<int> uniformOffsets_;
  Com<ID3DBlob> vertexShader_;
  Com<ID3DBlob> pixelShader_;
  std::map<std::pair<CompositeMode, StencilMode>, Com<ID3D12PipelineState>> pipelineStates_;
};

struct BuiltinPipelineStatesKey {
  bool UseColorM = false;
  CompositeMode Mode = CompositeModeSourceOver;
  graphicsdriver::Filter Filter = FilterNearest;
  graphicsdriver::Address Address = AddressUnsafe;
  StencilMode Stencil = NoStencil;
  bool Screen = false;
  auto operator<=>(const BuiltinPipelineStatesKey&) const = default;
};

// The root signature (with its static sampler), the shader-visible heap
// and the built-in pipelines;
// each draw pass's descriptors (its constant block and sources) in a row of
// its frame slot's share of the heap.
class PipelineStates {
 public:
  base::Result<> Initialize(ID3D12Device* device);
  base::Result<ID3D12PipelineState*> Builtin(ID3D12Device* device, const BuiltinPipelineStatesKey& key);
  base::Result<Com<ID3D12PipelineState>> NewPipelineState(ID3D12Device* device, ID3DBlob* vs, ID3DBlob* ps,
                                                          CompositeMode mode, StencilMode stencil, bool screen);
  // Binds the pipeline, the root signature, the heaps and a draw's
  // descriptors: the constant block at `uniforms` (a place of the upload
  // ring, 256-byte aligned, `uniformBytes` long) and the sources, written
  // to the slot's next descriptor set when `newSet` (a draw's first pass),
  // else the set of the pass before.
  base::Result<> Use(ID3D12Device* device, ID3D12GraphicsCommandList* list, int slot, ID3D12PipelineState* state,
                     const std::array<ID3D12Resource*, ShaderImageNum>& sources, UINT64 uniforms, UINT uniformBytes,
                     bool newSet);
  // Descriptor sets (one a pass) the slot has left this frame.
  int FreeDescriptorSets(int slot) const { return DescriptorSetsPerFrame - usedSets_[static_cast<size_t>(slot)]; }
  // The GPU is done with the slot's descriptors: they are written again
  // from the first.
  void RecycleDescriptors(int slot) { usedSets_[static_cast<size_t>(slot)] = 0; }
  // Compiles the two entries of `source`.
  static base::Result<std::pair<Com<ID3DBlob>, Com<ID3DBlob>>> NewShader(std::string_view source,
                                                                           const std::vector<D3D_SHADER_MACRO>& macros);

 private:
  base::Result<ID3D12RootSignature*> ensureRootSignature(ID3D12Device* device);

  Com<ID3D12RootSignature> rootSignature_;
  std::map<BuiltinPipelineStatesKey, Com<ID3D12PipelineState>> cache_;
  std::vector<Com<ID3DBlob>> builtinShaders_;
  Com<ID3D12DescriptorHeap> shaderDescriptorHeap_;
  UINT shaderDescriptorSize_ = 0;
  std::array<int, FrameCount> usedSets_{};
};

// Translates a custom program to HLSL: the source and each uniform's byte
// offset (the HLSL back end by default).
using HLSLCompiler = std::function<shaderir::hlsl::Output(const shaderir::Program&)>;

class Graphics final : public graphicsdriver::Graphics, public WindowSetter {
 public:
  // Probes the machine: the settings, d3d12 from the system directory
  // (`d3d12Library` names it), the factory, the first hardware adapter that
  // runs feature level 11_0 (or WARP), the device.
  static base::Result<std::unique_ptr<Graphics>> Probe(const Environment& env, const char* d3d12Library = "d3d12.dll");
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  // Waits for the GPU and releases everything.
  ~Graphics() override;

  base::Result<> Begin() override;
  base::Result<> DrawTriangles(ImageID dstID, const Bindings& bindings, const DrawState& state, const ColorM& colorM,
                               int indexLen, int indexOffset) override;
  base::Result<> End(bool present) override;
  YDirection FramebufferYDirection() override { return YDirection::Downward; }
  base::Result<> Initialize() override;
  int MaxImageSize() override { return MaxImageSizeValue; }
  bool NeedsClearingScreen() override { return true; }
  bool NeedsRedrawAfterResize() override { return true; }
  bool NeedsRestoring() override { return false; }
  bool NeedsWindowContext() override { return false; }
  base::Result<graphicsdriver::Image*> NewImage(int width, int height) override;
  base::Result<graphicsdriver::Image*> NewScreenFramebufferImage(int width, int height) override;
  base::Result<graphicsdriver::Shader*> NewShader(std::shared_ptr<const shaderir::Program> program) override;
  void SetFullscreen(bool) override {}
  void SetTransparent(bool transparent) override { transparent_ = transparent; }
  base::Result<> SetVertices(std::span<const float> vertices, std::span<const uint16_t> indices) override;
  void SetVsyncEnabled(bool enabled) override { vsyncEnabled_ = enabled; }
  void SetWindow(uintptr_t window) override { window_ = reinterpret_cast<HWND>(window); }

  // Replaces the HLSL translation of custom programs (tests).
  void SetHLSLCompiler(HLSLCompiler compiler) { hlslCompiler_ = std::move(compiler); }
  Image* image(ImageID id) const;
  Shader* shader(ShaderID id) const;
  int FrameIndex() const { return frameIndex_; }
  // How often the CPU waited for the GPU, by reason (only waits that found
  // the GPU not done count).
  int64_t Waits(WaitReason reason) const { return waits_[static_cast<size_t>(reason)]; }
  // The upload memory the frame slots hold.
  uint64_t UploadCapacity() const;
  // Makes the GPU wait, before any work submitted after this call, until
  // the returned fence reaches 1 (tests: a frame the GPU is still busy
  // with, for as long as the test wants).
  base::Result<Com<ID3D12Fence>> HoldQueue();
  // Whether the GPU has finished everything submitted in the slot.
  bool SlotDone(int slot) const { return fences_[slot]->GetCompletedValue() >= fenceValues_[slot]; }
  // Images and shaders disposed but not yet released, over both slots.
  int PendingDisposals() const {
    return static_cast<int>(disposedImages_[0].size() + disposedImages_[1].size() + disposedShaders_[0].size() +
                            disposedShaders_[1].size());
  }
  // The pixels of back buffer `index` as RGBA rows (tests: what Present
  // showed). Waits for the GPU.
  base::Result<std::vector<uint8_t>> ReadBackBuffer(int index, int width, int height);

 private:
  friend class Image;
  friend class Shader;
  Graphics() = default;

  // The device's upload heap, the chunks of the rings.
  class UploadHeap final : public UploadChunks {
   public:
    explicit UploadHeap(Graphics& graphics) : graphics_(graphics) {}
    base::Result<std::unique_ptr<UploadChunk>> NewChunk(uint64_t size) override;

   private:
    Graphics& graphics_;
  };

  base::Result<> probe(const Environment& env, const char* d3d12Library);
  base::Result<Com<ID3D12Resource>> createBuffer(UINT64 size, D3D12_HEAP_TYPE type);
  // Closes and runs the list, then marks the slot's fence with the next
  // value (and the uploads' slot's, when the flush changed slots).
  base::Result<> submit();
  // submit, waits until the GPU has run it and opens the list again.
  base::Result<> submitAndWait(WaitReason reason);
  // Waits until the GPU has passed the slot's last mark.
  base::Result<> waitForSlot(int slot, WaitReason reason);
  // The GPU is done with the slot: its disposed objects, upload ring,
  // descriptors and allocator are free again.
  base::Result<> recycleSlot(int slot);
  base::Result<> initSwapChain(int width, int height);
  base::Result<> resizeSwapChain(int width, int height);
  base::Result<> createRenderTargetViews();
  void releaseFrame(int slot);
  void addImage(std::unique_ptr<Image> image);
  Image& imageOf(ImageID id) const;
  // `bytes` in the upload ring of this flush.
  base::Result<UploadRing::Allocation> upload(uint64_t bytes, uint64_t alignment);
  // The buffer a place of the upload ring is in.
  static ID3D12Resource* UploadResource(const UploadRing::Allocation& at);
  base::Result<std::vector<float>> customUniforms(const Shader& shader, const Image& dst, const Bindings& bindings,
                                                  const DrawState& state);
  ID3D12GraphicsCommandList* list() const { return commandList_.Get(); }

  Com<ID3D12Debug> debug_;
  Com<IDXGIFactory4> factory_;
  Com<IDXGIAdapter1> adapter_;
  Com<ID3D12Device> device_;
  Com<ID3D12CommandQueue> commandQueue_;
  Com<ID3D12DescriptorHeap> rtvDescriptorHeap_;
  UINT rtvDescriptorSize_ = 0;
  std::array<Com<ID3D12Resource>, FrameCount> renderTargets_;
  std::array<Com<ID3D12Fence>, FrameCount> fences_;
  std::array<UINT64, FrameCount> fenceValues_{};
  HANDLE fenceWaitEvent_ = nullptr;
  std::array<Com<ID3D12CommandAllocator>, FrameCount> commandAllocators_;
  Com<ID3D12GraphicsCommandList> commandList_;
  UploadHeap uploadHeap_{*this};
  std::array<std::unique_ptr<UploadRing>, FrameCount> rings_;
  // The vertices and indices of the batch SetVertices gave last.
  D3D12_VERTEX_BUFFER_VIEW vertexView_{};
  D3D12_INDEX_BUFFER_VIEW indexView_{};
  bool hasVertices_ = false;
  Com<IDXGISwapChain4> swapChain_;
  HWND window_ = nullptr;
  int frameIndex_ = 0;
  // The slot the flush began in, whose ring takes its uploads to its end.
  int uploadSlot_ = 0;
  std::array<int64_t, static_cast<size_t>(WaitReason::Count)> waits_{};
  // The built-in constant block of a draw, reused.
  std::array<float, BuiltinUniformFloatNum> builtinUniforms_{};
  std::unordered_map<ImageID, std::unique_ptr<Image>> images_;
  Image* screenImage_ = nullptr;
  ImageID nextImageID_ = 0;
  std::array<std::vector<std::unique_ptr<Image>>, FrameCount> disposedImages_;
  std::unordered_map<ShaderID, std::unique_ptr<Shader>> shaders_;
  ShaderID nextShaderID_ = 0;
  std::array<std::vector<std::unique_ptr<Shader>>, FrameCount> disposedShaders_;
  bool vsyncEnabled_ = true;
  bool transparent_ = false;
  PipelineStates pipelineStates_;
  HLSLCompiler hlslCompiler_;
};

}  // namespace veskel::graphicsdriver::directx
