// The driver's records: the device with its queue, lists, fences and two
// frame slots (graphics_windows.cpp), images and the draw call
// (image_windows.cpp), the root signature, descriptor heaps, constant
// buffers and pipeline states (pipelines_windows.cpp) and custom shaders
// (shader_windows.cpp).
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
#include "veskel/internal/graphicsdriver/graphicsdriver.h"
#include "veskel/internal/shaderir/hlsl/hlsl.h"

namespace veskel::graphicsdriver::directx {

inline constexpr int FrameCount = 2;
inline constexpr UINT64 VertexBufferSize = UINT64{IndicesNum} * VertexFloatNum * 4;
inline constexpr UINT64 IndexBufferSize = UINT64{IndicesNum} * 2;
inline constexpr int MaxImageSizeValue = 16384;
// A slot's draws after which its draw list is flushed and its constant
// buffers released; also the vertex-buffer count that makes End wait.
inline constexpr int MaxBuffersPerSlot = 16;
inline constexpr int NumDescriptorsPerFrame = 256;
inline constexpr int NumConstantBufferAndSourceTextures = 5;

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
  base::Result<> ensureStagingBuffer(Com<ID3D12Resource>& buffer, D3D12_HEAP_TYPE type);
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
  Com<ID3D12Resource> uploadingStagingBuffer_;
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

// The root signature, the shader-visible heaps, the built-in pipelines and
// the per-slot constant buffers.
class PipelineStates {
 public:
  base::Result<> Initialize(ID3D12Device* device);
  base::Result<ID3D12PipelineState*> Builtin(ID3D12Device* device, const BuiltinPipelineStatesKey& key);
  base::Result<Com<ID3D12PipelineState>> NewPipelineState(ID3D12Device* device, ID3DBlob* vs, ID3DBlob* ps,
                                                          CompositeMode mode, StencilMode stencil, bool screen);
  // Binds the pipeline, the root signature, the heaps and a constant buffer
  // holding `uniforms` for the next draw of `slot`.
  base::Result<> Use(ID3D12Device* device, ID3D12GraphicsCommandList* list, int slot, ID3D12PipelineState* state,
                     const std::array<ID3D12Resource*, ShaderImageNum>& sources, std::span<const float> uniforms);
  void ReleaseConstantBuffers(int slot);
  // Forgets the slot's count: its buffers are written again from the first.
  void ResetConstantBufferCount(int slot) { constantBufferCounts_[static_cast<size_t>(slot)] = 0; }
  int ConstantBufferCount(int slot) const { return constantBufferCounts_[static_cast<size_t>(slot)]; }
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
  Com<ID3D12DescriptorHeap> samplerDescriptorHeap_;
  std::array<std::vector<Com<ID3D12Resource>>, FrameCount> constantBuffers_;
  std::array<int, FrameCount> constantBufferCounts_{};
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

  base::Result<> probe(const Environment& env, const char* d3d12Library);
  base::Result<Com<ID3D12Resource>> createBuffer(UINT64 size, D3D12_HEAP_TYPE type);
  base::Result<> flushCommandList(ID3D12GraphicsCommandList* list);
  base::Result<> waitForCommandQueue();
  base::Result<> waitForCommandQueueForFrame(int slot);
  base::Result<> initSwapChain(int width, int height);
  base::Result<> resizeSwapChain(int width, int height);
  base::Result<> createRenderTargetViews();
  void releaseFrame(int slot);
  base::Result<> resetAllocators(int slot);
  void addImage(std::unique_ptr<Image> image);
  Image& imageOf(ImageID id) const;
  base::Result<std::vector<float>> customUniforms(const Shader& shader, const Image& dst, const Bindings& bindings,
                                                  const DrawState& state);
  ID3D12GraphicsCommandList* drawList() const { return drawCommandList_.Get(); }
  ID3D12GraphicsCommandList* copyList() const { return copyCommandList_.Get(); }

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
  std::array<Com<ID3D12CommandAllocator>, FrameCount> drawCommandAllocators_;
  std::array<Com<ID3D12CommandAllocator>, FrameCount> copyCommandAllocators_;
  Com<ID3D12GraphicsCommandList> drawCommandList_;
  Com<ID3D12GraphicsCommandList> copyCommandList_;
  std::array<std::vector<Com<ID3D12Resource>>, FrameCount> vertices_;
  std::array<std::vector<Com<ID3D12Resource>>, FrameCount> indices_;
  Com<IDXGISwapChain4> swapChain_;
  HWND window_ = nullptr;
  int frameIndex_ = 0;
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
