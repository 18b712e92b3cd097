#include <algorithm>
#include <cstring>

#include "base/fatal.h"
#include "veskel/internal/graphicsdriver/directx/graphics_windows.h"

namespace veskel::graphicsdriver::directx {
namespace {

D3D12_HEAP_PROPERTIES DefaultHeap() {
  D3D12_HEAP_PROPERTIES heap{};
  heap.Type = D3D12_HEAP_TYPE_DEFAULT;
  heap.CPUPageProperty = D3D12_CPU_PAGE_PROPERTY_UNKNOWN;
  heap.MemoryPoolPreference = D3D12_MEMORY_POOL_UNKNOWN;
  heap.CreationNodeMask = 1;
  heap.VisibleNodeMask = 1;
  return heap;
}

D3D12_RESOURCE_DESC TextureDesc(int width, int height, DXGI_FORMAT format, D3D12_RESOURCE_FLAGS flags) {
  D3D12_RESOURCE_DESC desc{};
  desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
  desc.Width = static_cast<UINT64>(width);
  desc.Height = static_cast<UINT>(height);
  desc.DepthOrArraySize = 1;
  desc.MipLevels = 0;
  desc.Format = format;
  desc.SampleDesc.Count = 1;
  desc.Layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
  desc.Flags = flags;
  return desc;
}

base::Result<Com<ID3D12DescriptorHeap>> NewHeap(ID3D12Device* device, D3D12_DESCRIPTOR_HEAP_TYPE type) {
  D3D12_DESCRIPTOR_HEAP_DESC desc{};
  desc.Type = type;
  desc.NumDescriptors = 1;
  Com<ID3D12DescriptorHeap> heap;
  if (auto r = Check("ID3D12Device::CreateDescriptorHeap",
                     device->CreateDescriptorHeap(&desc, __uuidof(ID3D12DescriptorHeap), heap.PutVoid()));
      !r) {
    return std::unexpected(r.error());
  }
  return heap;
}

// The built-in shading's projection in the custom shaders' column order.
std::array<float, 16> ProjectionMatrix(float w, float h) {
  return {2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
}

}  // namespace

Image::Image(Graphics& graphics, ImageID id, int width, int height, bool screen)
    : graphics_(graphics),
      id_(id),
      width_(width),
      height_(height),
      screen_(screen),
      state_(screen ? D3D12_RESOURCE_STATE_PRESENT : D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE) {}

int Image::TextureWidth() const { return screen_ ? width_ : InternalImageSize(width_); }
int Image::TextureHeight() const { return screen_ ? height_ : InternalImageSize(height_); }

ID3D12Resource* Image::Resource() const {
  return screen_ ? graphics_.renderTargets_[graphics_.frameIndex_].Get() : texture_.Get();
}

base::Result<> Image::createTexture() {
  ID3D12Device* device = graphics_.device_.Get();
  const D3D12_HEAP_PROPERTIES heap = DefaultHeap();
  const D3D12_RESOURCE_DESC desc = TextureDesc(TextureWidth(), TextureHeight(), DXGI_FORMAT_R8G8B8A8_UNORM,
                                               D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET);
  if (auto r = Check("ID3D12Device::CreateCommittedResource",
                     device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc,
                                                     D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, nullptr,
                                                     __uuidof(ID3D12Resource), texture_.PutVoid()));
      !r) {
    return r;
  }
  // The created texture's own description: its mip-level count is the
  // device's full chain, not the 0 asked for.
  const D3D12_RESOURCE_DESC made = texture_->GetDesc();
  device->GetCopyableFootprints(&made, 0, 1, 0, &layouts_, nullptr, nullptr, &totalBytes_);
  return {};
}

base::Result<graphicsdriver::Image*> Graphics::NewImage(int width, int height) {
  if (width <= 0 || height <= 0) base::Fatal("graphics: x must be positive");
  auto image = std::make_unique<Image>(*this, nextImageID_ + 1, width, height, false);
  if (auto r = image->createTexture(); !r) return std::unexpected(r.error());
  nextImageID_++;
  Image* i = image.get();
  addImage(std::move(image));
  return i;
}

void Image::transiteState(ID3D12GraphicsCommandList* list, D3D12_RESOURCE_STATES state) {
  if (state == state_) return;
  D3D12_RESOURCE_BARRIER barrier{};
  barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
  barrier.Transition.pResource = Resource();
  barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
  barrier.Transition.StateBefore = state_;
  barrier.Transition.StateAfter = state;
  list->ResourceBarrier(1, &barrier);
  state_ = state;
}

base::Result<> Image::setAsRenderTarget(bool useStencil) {
  Graphics& g = graphics_;
  ID3D12GraphicsCommandList* list = g.drawList();
  ID3D12Device* device = g.device_.Get();
  transiteState(list, D3D12_RESOURCE_STATE_RENDER_TARGET);
  if (screen_) {
    D3D12_CPU_DESCRIPTOR_HANDLE rtv = g.rtvDescriptorHeap_->GetCPUDescriptorHandleForHeapStart();
    rtv.ptr += static_cast<SIZE_T>(g.frameIndex_) * g.rtvDescriptorSize_;
    list->OMSetRenderTargets(1, &rtv, FALSE, nullptr);
    return {};
  }
  if (!rtvDescriptorHeap_) {
    auto heap = NewHeap(device, D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
    if (!heap) return std::unexpected(heap.error());
    rtvDescriptorHeap_ = std::move(*heap);
    device->CreateRenderTargetView(texture_.Get(), nullptr, rtvDescriptorHeap_->GetCPUDescriptorHandleForHeapStart());
  }
  const D3D12_CPU_DESCRIPTOR_HANDLE rtv = rtvDescriptorHeap_->GetCPUDescriptorHandleForHeapStart();
  if (!useStencil) {
    list->OMSetRenderTargets(1, &rtv, FALSE, nullptr);
    return {};
  }
  if (!dsvDescriptorHeap_) {
    auto heap = NewHeap(device, D3D12_DESCRIPTOR_HEAP_TYPE_DSV);
    if (!heap) return std::unexpected(heap.error());
    dsvDescriptorHeap_ = std::move(*heap);
  }
  if (!stencil_) {
    const D3D12_HEAP_PROPERTIES heap = DefaultHeap();
    const D3D12_RESOURCE_DESC desc = TextureDesc(TextureWidth(), TextureHeight(), DXGI_FORMAT_D24_UNORM_S8_UINT,
                                                 D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL);
    D3D12_CLEAR_VALUE clear{};
    clear.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
    if (auto r = Check("ID3D12Device::CreateCommittedResource",
                       device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc,
                                                       D3D12_RESOURCE_STATE_DEPTH_WRITE, &clear,
                                                       __uuidof(ID3D12Resource), stencil_.PutVoid()));
        !r) {
      return r;
    }
    device->CreateDepthStencilView(stencil_.Get(), nullptr, dsvDescriptorHeap_->GetCPUDescriptorHandleForHeapStart());
  }
  const D3D12_CPU_DESCRIPTOR_HANDLE dsv = dsvDescriptorHeap_->GetCPUDescriptorHandleForHeapStart();
  list->ClearDepthStencilView(dsv, D3D12_CLEAR_FLAG_STENCIL, 0, 0, 0, nullptr);
  list->OMSetStencilRef(0);
  list->OMSetRenderTargets(1, &rtv, FALSE, &dsv);
  return {};
}

base::Result<> Image::ensureStagingBuffer(Com<ID3D12Resource>& buffer, D3D12_HEAP_TYPE type) {
  if (buffer) return {};
  auto b = graphics_.createBuffer(totalBytes_, type);
  if (!b) return std::unexpected(b.error());
  buffer = std::move(*b);
  return {};
}

base::Result<> Image::ReadPixels(std::span<uint8_t> buf) {
  if (screen_) return base::Fail("directx: Pixels cannot be called on the screen");
  Graphics& g = graphics_;
  if (auto r = g.flushCommandList(g.drawList()); !r) return r;
  if (auto r = ensureStagingBuffer(readingStagingBuffer_, D3D12_HEAP_TYPE_READBACK); !r) return r;
  ID3D12GraphicsCommandList* list = g.copyList();
  transiteState(list, D3D12_RESOURCE_STATE_COPY_SOURCE);
  void* p = nullptr;
  const D3D12_RANGE all{0, static_cast<SIZE_T>(totalBytes_)};
  if (auto r = Check("ID3D12Resource::Map", readingStagingBuffer_->Map(0, &all, &p)); !r) return r;
  D3D12_TEXTURE_COPY_LOCATION dst{};
  dst.pResource = readingStagingBuffer_.Get();
  dst.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
  dst.PlacedFootprint = layouts_;
  D3D12_TEXTURE_COPY_LOCATION src{};
  src.pResource = texture_.Get();
  src.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
  const D3D12_BOX box{0, 0, 0, static_cast<UINT>(width_), static_cast<UINT>(height_), 1};
  list->CopyTextureRegion(&dst, 0, 0, 0, &src, &box);
  if (auto r = g.flushCommandList(list); !r) {
    readingStagingBuffer_->Unmap(0, nullptr);
    return r;
  }
  const auto* bytes = static_cast<const uint8_t*>(p);
  const size_t rowBytes = static_cast<size_t>(width_) * 4;
  for (int y = 0; y < height_; y++) {
    const size_t from = static_cast<size_t>(y) * layouts_.Footprint.RowPitch;
    if (from + rowBytes > totalBytes_) break;
    std::memcpy(buf.data() + static_cast<size_t>(y) * rowBytes, bytes + from, rowBytes);
  }
  const D3D12_RANGE written{0, 0};
  readingStagingBuffer_->Unmap(0, &written);
  return {};
}

base::Result<> Image::ReplacePixels(std::span<const ReplacePixelsArgs> args) {
  if (screen_) return base::Fail("directx: ReplacePixels cannot be called on the screen");
  Graphics& g = graphics_;
  if (auto r = g.flushCommandList(g.drawList()); !r) return r;
  if (auto r = ensureStagingBuffer(uploadingStagingBuffer_, D3D12_HEAP_TYPE_UPLOAD); !r) return r;
  ID3D12GraphicsCommandList* list = g.copyList();
  transiteState(list, D3D12_RESOURCE_STATE_COPY_DEST);
  void* p = nullptr;
  const D3D12_RANGE none{0, 0};
  if (auto r = Check("ID3D12Resource::Map", uploadingStagingBuffer_->Map(0, &none, &p)); !r) return r;
  auto* bytes = static_cast<uint8_t*>(p);
  for (const ReplacePixelsArgs& a : args) {
    const size_t rowBytes = static_cast<size_t>(a.Width) * 4;
    for (int j = 0; j < a.Height; j++) {
      const size_t to = static_cast<size_t>(a.Y + j) * layouts_.Footprint.RowPitch + static_cast<size_t>(a.X) * 4;
      if (to + rowBytes > totalBytes_) break;
      std::memcpy(bytes + to, a.Pixels.data() + static_cast<size_t>(j) * rowBytes, rowBytes);
    }
    D3D12_TEXTURE_COPY_LOCATION dst{};
    dst.pResource = texture_.Get();
    dst.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    D3D12_TEXTURE_COPY_LOCATION src{};
    src.pResource = uploadingStagingBuffer_.Get();
    src.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    src.PlacedFootprint = layouts_;
    const D3D12_BOX box{static_cast<UINT>(a.X), static_cast<UINT>(a.Y), 0, static_cast<UINT>(a.X + a.Width),
                        static_cast<UINT>(a.Y + a.Height), 1};
    list->CopyTextureRegion(&dst, static_cast<UINT>(a.X), static_cast<UINT>(a.Y), 0, &src, &box);
  }
  uploadingStagingBuffer_->Unmap(0, nullptr);
  return {};
}

void Image::Dispose() {
  Graphics& g = graphics_;
  auto it = g.images_.find(id_);
  if (it == g.images_.end()) base::Fatalf("directx: image ID %d is not registered", id_);
  if (g.screenImage_ == this) g.screenImage_ = nullptr;
  g.disposedImages_[g.frameIndex_].push_back(std::move(it->second));
  g.images_.erase(it);
}

void Image::disposeImpl() {
  dsvDescriptorHeap_.Reset();
  rtvDescriptorHeap_.Reset();
  uploadingStagingBuffer_.Reset();
  readingStagingBuffer_.Reset();
  stencil_.Reset();
  texture_.Reset();
}

base::Result<std::vector<float>> Graphics::customUniforms(const Shader& shader, const Image& dst,
                                                          const Bindings& bindings, const DrawState& state) {
  const std::vector<shaderir::Type>& types = shader.UniformTypes();
  const size_t count = PreservedUniformVariablesNum + bindings.Uniforms.size();
  if (count > types.size()) {
    base::Fatalf("directx: too many uniform values: the shader has %d uniforms but the draw gives %d",
                 static_cast<int>(types.size()), static_cast<int>(count));
  }
  const auto w = static_cast<float>(dst.TextureWidth());
  const auto h = static_cast<float>(dst.TextureHeight());
  const Region& d = state.DstRegion;
  const Region& s = state.SrcRegion;
  const std::array<float, 2> dstSize = {w, h};
  std::array<float, 2 * ShaderImageNum> sourceSizes{};
  for (size_t i = 0; i < ShaderImageNum; i++) {
    if (bindings.Sources[i] == InvalidImageID) continue;
    const Image& src = imageOf(bindings.Sources[i]);
    sourceSizes[2 * i] = static_cast<float>(src.TextureWidth());
    sourceSizes[2 * i + 1] = static_cast<float>(src.TextureHeight());
  }
  const std::array<float, 2> dstOrigin = {d.X / w, d.Y / h};
  const std::array<float, 2> dstRegionSize = {d.Width / w, d.Height / h};
  std::array<float, 2 * (ShaderImageNum - 1)> offsets{};
  for (size_t i = 0; i < bindings.Offsets.size(); i++) {
    offsets[2 * i] = bindings.Offsets[i][0];
    offsets[2 * i + 1] = bindings.Offsets[i][1];
  }
  const std::array<float, 2> srcOrigin = {s.X, s.Y};
  const std::array<float, 2> srcSize = {s.Width, s.Height};
  const std::array<float, 16> projection = ProjectionMatrix(w, h);
  std::vector<std::span<const float>> values = {dstSize, sourceSizes, dstOrigin, dstRegionSize,
                                                offsets, srcOrigin,   srcSize,   projection};
  for (const std::vector<float>& u : bindings.Uniforms) values.emplace_back(u);
  return UniformsToFloat32s(types, shader.UniformOffsets(), values);
}

base::Result<> Graphics::DrawTriangles(ImageID dstID, const Bindings& bindings, const DrawState& state,
                                       const ColorM& colorM, int indexLen, int indexOffset) {
  if (auto r = flushCommandList(copyList()); !r) return r;
  Image& dst = imageOf(dstID);
  // The screen has no stencil of the driver's, and custom pipelines are
  // made for the offscreen format: both are refused before anything is
  // recorded, as the OpenGL driver does.
  if (dst.screen_ && state.EvenOdd) base::Fatal("directx: an even-odd fill cannot be drawn into the screen image");
  if (dst.screen_ && bindings.Shader != InvalidShaderID) {
    base::Fatal("directx: a custom shader cannot be drawn into the screen image");
  }
  Shader* custom = nullptr;
  if (bindings.Shader != InvalidShaderID) {
    custom = shader(bindings.Shader);
    if (custom == nullptr) base::Fatalf("directx: shader ID %d is not registered", bindings.Shader);
  }
  std::vector<float> uniforms;
  if (custom != nullptr) {
    auto u = customUniforms(*custom, dst, bindings, state);
    if (!u) return std::unexpected(u.error());
    uniforms = std::move(*u);
  }
  if (auto r = dst.setAsRenderTarget(state.EvenOdd); !r) return r;
  std::array<ID3D12Resource*, ShaderImageNum> sources{};
  std::array<Image*, ShaderImageNum> srcImages{};
  for (size_t i = 0; i < ShaderImageNum; i++) {
    if (bindings.Sources[i] == InvalidImageID) continue;
    srcImages[i] = &imageOf(bindings.Sources[i]);
    srcImages[i]->transiteState(drawList(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
    sources[i] = srcImages[i]->Resource();
  }
  const auto w = static_cast<float>(dst.TextureWidth());
  const auto h = static_cast<float>(dst.TextureHeight());
  if (custom == nullptr) {
    uniforms.assign(BuiltinUniformFloatNum, 0.0f);
    uniforms[0] = w;
    uniforms[1] = h;
    const Image* src = srcImages[0];
    if (state.Filter != FilterNearest && src != nullptr) {
      uniforms[2] = static_cast<float>(src->TextureWidth());
      uniforms[3] = static_cast<float>(src->TextureHeight());
    }
    colorM.Elements(std::span<float, 16>(&uniforms[4], 16), std::span<float, 4>(&uniforms[20], 4));
    const Region& s = state.SrcRegion;
    uniforms[24] = s.X;
    uniforms[25] = s.Y;
    uniforms[26] = s.X + s.Width;
    uniforms[27] = s.Y + s.Height;
    if (state.Filter == FilterScreen && src != nullptr) {
      uniforms[28] = static_cast<float>(dst.width_) / static_cast<float>(src->width_);
    }
  }
  ID3D12GraphicsCommandList* list = drawList();
  const D3D12_VIEWPORT viewport{0, 0, w, h, 0, 1};
  list->RSSetViewports(1, &viewport);
  const Region& d = state.DstRegion;
  // Origin and size truncated each, as the OpenGL driver's scissor box, so
  // that both drivers cut a fractional region at the same pixels.
  const auto left = static_cast<int32_t>(d.X);
  const auto top = static_cast<int32_t>(d.Y);
  const D3D12_RECT scissor{left, top, left + static_cast<int32_t>(d.Width), top + static_cast<int32_t>(d.Height)};
  list->RSSetScissorRects(1, &scissor);
  list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  if (vertices_[frameIndex_].empty()) base::Fatal("directx: DrawTriangles before SetVertices");
  const D3D12_VERTEX_BUFFER_VIEW vbv{vertices_[frameIndex_].back()->GetGPUVirtualAddress(),
                                     static_cast<UINT>(VertexBufferSize), VertexFloatNum * 4};
  list->IASetVertexBuffers(0, 1, &vbv);
  const D3D12_INDEX_BUFFER_VIEW ibv{indices_[frameIndex_].back()->GetGPUVirtualAddress(),
                                    static_cast<UINT>(IndexBufferSize), DXGI_FORMAT_R16_UINT};
  list->IASetIndexBuffer(&ibv);

  // Even-odd: the first pass only inverts the stencil where triangles
  // cover, the second draws where it is odd.
  static constexpr StencilMode kEvenOdd[] = {PrepareStencil, DrawWithStencil};
  static constexpr StencilMode kPlain[] = {NoStencil};
  const std::span<const StencilMode> modes = state.EvenOdd ? std::span<const StencilMode>(kEvenOdd) : kPlain;
  for (StencilMode mode : modes) {
    base::Result<ID3D12PipelineState*> pipeline =
        custom != nullptr
            ? custom->PipelineState(state.Mode, mode)
            : pipelineStates_.Builtin(device_.Get(), {!colorM.IsIdentity(), state.Mode, state.Filter, state.Address,
                                                      mode, dst.screen_});
    if (!pipeline) return std::unexpected(pipeline.error());
    if (auto r = pipelineStates_.Use(device_.Get(), list, frameIndex_, *pipeline, sources, uniforms); !r) return r;
    list->DrawIndexedInstanced(static_cast<UINT>(indexLen), 1, static_cast<UINT>(indexOffset), 0, 0);
  }
  // Checked after the draw's last pass: a flush in between would drop the
  // render target, viewport and stencil the second pass needs.
  if (pipelineStates_.ConstantBufferCount(frameIndex_) >= MaxBuffersPerSlot) {
    if (auto r = flushCommandList(list); !r) return r;
    pipelineStates_.ReleaseConstantBuffers(frameIndex_);
  }
  return {};
}

}  // namespace veskel::graphicsdriver::directx
