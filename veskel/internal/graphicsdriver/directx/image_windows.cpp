/*
 * Makes offscreen textures, copies pixels into and out of them, and records triangle draws into
 * them or into the screen's back buffer. Work is recorded on the one command list of Graphics, and
 * each image remembers the resource state that list has last put it in, so barriers are right only
 * if calls come in recording order. Uploads and constant blocks pass through the flush's ring,
 * while a read-back submits the list and waits for it. DrawTriangles needs vertices set
 * beforehand; it binds the target, moves the sources to a readable state, fills the uniforms and
 * draws in one pass, or two for an even-odd fill.
 */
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

// Describes both the colour textures and the stencil textures, which differ just in format and
// flags.
D3D12_RESOURCE_DESC TextureDesc(int width, int height, DXGI_FORMAT format, D3D12_RESOURCE_FLAGS flags) {
  D3D12_RESOURCE_DESC desc{};
  desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
  desc.Width = static_cast<UINT64>(width);
  desc.Height = static_cast<UINT>(height);
  desc.DepthOrArraySize = 1;
  // Zero asks for the full mip chain, so the real level count is known only from the created
  // resource.
  desc.MipLevels = 0;
  desc.Format = format;
  desc.SampleDesc.Count = 1;
  desc.Layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
  desc.Flags = flags;
  return desc;
}

// A heap for a single view of one image. It has no shader-visible flag, which render target and
// depth-stencil views do not need.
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
  // Maps pixels to clip space with y turned over. For w = 640, x = 0 gives -1 and x = 640 gives 2
  // - 1 = 1; y = 0 gives 1, the top edge, and y = h gives -1. The last four values are the
  // translation column.
  return {2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
}

}  // namespace

// The first state_ has to match the state the resource really starts in: createTexture creates the
// texture as a pixel shader resource, and a back buffer starts out in the present state. The first
// barrier names it as its StateBefore.
Image::Image(Graphics& graphics, ImageID id, int width, int height, bool screen)
    : graphics_(graphics),
      id_(id),
      width_(width),
      height_(height),
      screen_(screen),
      state_(screen ? D3D12_RESOURCE_STATE_PRESENT : D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE) {}

// Offscreen textures are sized by InternalImageSize, so they can differ from width_ and height_.
// Projection, viewport and uniforms go by the texture's size, while ReadPixels copies the image's
// own size.
int Image::TextureWidth() const { return screen_ ? width_ : InternalImageSize(width_); }
int Image::TextureHeight() const { return screen_ ? height_ : InternalImageSize(height_); }

// The screen owns no texture: it stands for the back buffer of the current frame index, so the
// result must not be kept across frames.
ID3D12Resource* Image::Resource() const {
  return screen_ ? graphics_.renderTargets_[graphics_.frameIndex_].Get() : texture_.Get();
}

// Creates the texture in the state the constructor noted, and works out the buffer layout that
// ReadPixels will later copy it into.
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
  // Covers subresource 0 alone, the top mip level, at offset 0. Rows in the layout are padded to
  // 256 bytes: a texture 100 texels wide has rows of 400 bytes and a RowPitch of 512.
  device->GetCopyableFootprints(&made, 0, 1, 0, &layouts_, nullptr, nullptr, &totalBytes_);
  return {};
}

// The ID is nextImageID_ + 1, but the counter moves on only after the texture exists, so a failed
// creation uses up no ID. Graphics keeps ownership; the caller gets a plain pointer that is good
// until the image is disposed of and released.
base::Result<graphicsdriver::Image*> Graphics::NewImage(int width, int height) {
  if (width <= 0 || height <= 0) base::Fatal("graphics: x must be positive");
  auto image = std::make_unique<Image>(*this, nextImageID_ + 1, width, height, false);
  if (auto r = image->createTexture(); !r) return std::unexpected(r.error());
  nextImageID_++;
  Image* i = image.get();
  addImage(std::move(image));
  return i;
}

// Records a barrier only on a change of state, as D3D12 rejects one whose two states are equal.
// state_ is what the list will have reached at this point, not what the GPU has reached by now.
void Image::transiteState(ID3D12GraphicsCommandList* list, D3D12_RESOURCE_STATES state) {
  if (state == state_) return;
  D3D12_RESOURCE_BARRIER barrier{};
  barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
  barrier.Transition.pResource = Resource();
  // One state_ stands for the whole texture, so its mip levels have to move together.
  barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
  barrier.Transition.StateBefore = state_;
  barrier.Transition.StateAfter = state;
  list->ResourceBarrier(1, &barrier);
  state_ = state;
}

// Binds the image as the target of the draws that follow. View heaps and the stencil texture are
// made at first use, so images that are never drawn into, or never with an even-odd fill, do not
// pay for them.
base::Result<> Image::setAsRenderTarget(bool useStencil) {
  Graphics& g = graphics_;
  ID3D12GraphicsCommandList* list = g.list();
  ID3D12Device* device = g.device_.Get();
  transiteState(list, D3D12_RESOURCE_STATE_RENDER_TARGET);
  if (screen_) {
    D3D12_CPU_DESCRIPTOR_HANDLE rtv = g.rtvDescriptorHeap_->GetCPUDescriptorHandleForHeapStart();
    // The screen's views lie side by side in the heap of Graphics, one a back buffer, and the
    // stride between them is the device's descriptor size.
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
  // Checked apart from its heap, so if creating the texture fails, a later call finds the heap
  // there and tries just the texture again. The size equals the colour texture's, as the two are
  // bound together.
  if (!stencil_) {
    const D3D12_HEAP_PROPERTIES heap = DefaultHeap();
    const D3D12_RESOURCE_DESC desc = TextureDesc(TextureWidth(), TextureHeight(), DXGI_FORMAT_D24_UNORM_S8_UINT,
                                                 D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL);
    // The clear value given at creation has stencil 0, the same as the clear below, which lets the
    // driver use its fast clear.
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
  // Each even-odd draw counts coverage from zero; bits left by an earlier fill would turn its
  // inside and outside around. The texture was created in the depth-write state the clear needs,
  // so no barrier comes before it.
  list->ClearDepthStencilView(dsv, D3D12_CLEAR_FLAG_STENCIL, 0, 0, 0, nullptr);
  list->OMSetStencilRef(0);
  list->OMSetRenderTargets(1, &rtv, FALSE, &dsv);
  return {};
}

// Made at the first read-back and then reused. Sharing one buffer works because ReadPixels waits
// for its copy before it returns.
base::Result<> Image::ensureReadingStagingBuffer() {
  if (readingStagingBuffer_) return {};
  auto b = graphics_.createBuffer(totalBytes_, D3D12_HEAP_TYPE_READBACK);
  if (!b) return std::unexpected(b.error());
  readingStagingBuffer_ = std::move(*b);
  return {};
}

// Copies the image to the staging buffer, submits the list, waits, and then unpacks the rows. buf
// needs room for width_ * height_ * 4 bytes, with no padding between rows.
base::Result<> Image::ReadPixels(std::span<uint8_t> buf) {
  if (screen_) return base::Fail("directx: Pixels cannot be called on the screen");
  Graphics& g = graphics_;
  if (auto r = ensureReadingStagingBuffer(); !r) return r;
  // After every upload and draw recorded before it, on the same list.
  ID3D12GraphicsCommandList* list = g.list();
  transiteState(list, D3D12_RESOURCE_STATE_COPY_SOURCE);
  D3D12_TEXTURE_COPY_LOCATION dst{};
  dst.pResource = readingStagingBuffer_.Get();
  dst.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
  dst.PlacedFootprint = layouts_;
  D3D12_TEXTURE_COPY_LOCATION src{};
  src.pResource = texture_.Get();
  src.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
  // Right and bottom are exclusive. Only the image's own area is copied, though the staging layout
  // is that of the whole texture.
  const D3D12_BOX box{0, 0, 0, static_cast<UINT>(width_), static_cast<UINT>(height_), 1};
  list->CopyTextureRegion(&dst, 0, 0, 0, &src, &box);
  // The bytes are there to map only once the GPU has run the copy. The list is open again
  // afterwards, so recording can go on.
  if (auto r = g.submitAndWait(WaitReason::ReadBack); !r) return r;
  void* p = nullptr;
  const D3D12_RANGE all{0, static_cast<SIZE_T>(totalBytes_)};
  if (auto r = Check("ID3D12Resource::Map", readingStagingBuffer_->Map(0, &all, &p)); !r) return r;
  const auto* bytes = static_cast<const uint8_t*>(p);
  const size_t rowBytes = static_cast<size_t>(width_) * 4;
  for (int y = 0; y < height_; y++) {
    // Source rows are RowPitch apart, rows in buf are not padded. With a pitch of 512 and a width
    // of 100, row 2 is read at 1024 and written at 800.
    const size_t from = static_cast<size_t>(y) * layouts_.Footprint.RowPitch;
    // Stops before a row that would reach past the end of the staging buffer.
    if (from + rowBytes > totalBytes_) break;
    std::memcpy(buf.data() + static_cast<size_t>(y) * rowBytes, bytes + from, rowBytes);
  }
  // An empty range says that the CPU wrote nothing, so nothing has to be carried back to the GPU.
  const D3D12_RANGE written{0, 0};
  readingStagingBuffer_->Unmap(0, &written);
  return {};
}

// Each rectangle's rows go to a place of the flush's upload ring of their
// own, so an upload never changes bytes an earlier copy of the same flush
// still has to read; the copy is recorded on the list, after the draws
// before it and before the ones after it.
base::Result<> Image::ReplacePixels(std::span<const ReplacePixelsArgs> args) {
  if (screen_) return base::Fail("directx: ReplacePixels cannot be called on the screen");
  Graphics& g = graphics_;
  ID3D12GraphicsCommandList* list = g.list();
  for (const ReplacePixelsArgs& a : args) {
    // An empty rectangle has nothing to copy, and with a height of 0 the a.Height - 1 below would
    // be negative and wrap in the cast to uint64_t.
    if (a.Width <= 0 || a.Height <= 0) continue;
    const size_t rowBytes = static_cast<size_t>(a.Width) * 4;
    // D3D12 wants buffer rows at multiples of 256 bytes. A width of 100 gives 400 bytes, and (400
    // + 255) / 256 * 256 = 512.
    const UINT pitch = static_cast<UINT>((rowBytes + D3D12_TEXTURE_DATA_PITCH_ALIGNMENT - 1) /
                                         D3D12_TEXTURE_DATA_PITCH_ALIGNMENT * D3D12_TEXTURE_DATA_PITCH_ALIGNMENT);
    // The last row needs no padding: 3 rows of 400 bytes at a pitch of 512 take 2 * 512 + 400 =
    // 1424 bytes. The alignment is the one D3D12 demands of a placed footprint's offset.
    auto at = g.upload(static_cast<uint64_t>(pitch) * static_cast<uint64_t>(a.Height - 1) + rowBytes,
                       D3D12_TEXTURE_DATA_PLACEMENT_ALIGNMENT);
    if (!at) return std::unexpected(at.error());
    for (int j = 0; j < a.Height; j++) {
      std::memcpy(at->Data + static_cast<size_t>(j) * pitch, a.Pixels.data() + static_cast<size_t>(j) * rowBytes,
                  rowBytes);
    }
    // Records a barrier for the first rectangle at most, since the later ones find the state
    // already set. The texture stays a copy destination until a draw or a read-back moves it on.
    transiteState(list, D3D12_RESOURCE_STATE_COPY_DEST);
    D3D12_TEXTURE_COPY_LOCATION dst{};
    dst.pResource = texture_.Get();
    dst.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    D3D12_TEXTURE_COPY_LOCATION src{};
    src.pResource = Graphics::UploadResource(*at);
    src.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    src.PlacedFootprint.Offset = at->Offset;
    src.PlacedFootprint.Footprint = {DXGI_FORMAT_R8G8B8A8_UNORM, static_cast<UINT>(a.Width),
                                     static_cast<UINT>(a.Height), 1, pitch};
    // Without a box the whole source footprint is copied, which is exactly this rectangle; a.X and
    // a.Y place it in the texture.
    list->CopyTextureRegion(&dst, static_cast<UINT>(a.X), static_cast<UINT>(a.Y), 0, &src, nullptr);
  }
  return {};
}

// Commands already recorded may still use the texture, so the object moves to the current slot's
// disposed list instead of being destroyed. A second call ends in the fatal error, as the ID is
// gone by then.
void Image::Dispose() {
  Graphics& g = graphics_;
  auto it = g.images_.find(id_);
  if (it == g.images_.end()) base::Fatalf("directx: image ID %d is not registered", id_);
  if (g.screenImage_ == this) g.screenImage_ = nullptr;
  // Ownership has to move out before the erase, which would otherwise destroy this very object.
  g.disposedImages_[g.frameIndex_].push_back(std::move(it->second));
  g.images_.erase(it);
}

// The GPU must be done with the image by now, as a command list does not keep the objects it
// refers to alive. For the screen image texture_ is null, and the back buffers stay with Graphics.
void Image::disposeImpl() {
  dsvDescriptorHeap_.Reset();
  rtvDescriptorHeap_.Reset();
  readingStagingBuffer_.Reset();
  stencil_.Reset();
  texture_.Reset();
}

// Lays out a custom shader's constant block: the driver's own values first, then the draw's
// uniforms. The order has to agree with the shader's UniformTypes, since types, offsets and values
// are matched by position.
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
    // An unbound source keeps the size 0, 0.
    if (bindings.Sources[i] == InvalidImageID) continue;
    const Image& src = imageOf(bindings.Sources[i]);
    sourceSizes[2 * i] = static_cast<float>(src.TextureWidth());
    sourceSizes[2 * i + 1] = static_cast<float>(src.TextureHeight());
  }
  // The destination region is given as a fraction of the texture: X = 64 in a texture 256 wide
  // becomes 0.25. The source region below is passed on as it came.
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
  // These spans point into the local arrays above and into the bindings, so they must be turned
  // into floats before this function returns.
  std::vector<std::span<const float>> values = {dstSize, sourceSizes, dstOrigin, dstRegionSize,
                                                offsets, srcOrigin,   srcSize,   projection};
  for (const std::vector<float>& u : bindings.Uniforms) values.emplace_back(u);
  return UniformsToFloat32s(types, shader.UniformOffsets(), values);
}

base::Result<> Graphics::DrawTriangles(ImageID dstID, const Bindings& bindings, const DrawState& state,
                                       const ColorM& colorM, int indexLen, int indexOffset) {
  Image& dst = imageOf(dstID);
  // The screen has no stencil of the driver's, and custom pipelines are
  // made for the offscreen format: both are refused before anything is
  // recorded, as the OpenGL driver does.
  if (dst.screen_ && state.EvenOdd) base::Fatal("directx: an even-odd fill cannot be drawn into the screen image");
  if (dst.screen_ && bindings.Shader != InvalidShaderID) {
    base::Fatal("directx: a custom shader cannot be drawn into the screen image");
  }
  if (!hasVertices_) base::Fatal("directx: DrawTriangles before SetVertices");
  Shader* custom = nullptr;
  if (bindings.Shader != InvalidShaderID) {
    custom = shader(bindings.Shader);
    if (custom == nullptr) base::Fatalf("directx: shader ID %d is not registered", bindings.Shader);
  }
  std::vector<float> customValues;
  // A view of the member array, not a copy: the built-in values written further down are seen
  // through it when the block is copied into the ring.
  std::span<const float> uniforms = builtinUniforms_;
  if (custom != nullptr) {
    // Done before anything is recorded, so a failure here leaves the list as it was.
    auto u = customUniforms(*custom, dst, bindings, state);
    if (!u) return std::unexpected(u.error());
    customValues = std::move(*u);
    uniforms = customValues;
  }
  // A slot that used up its descriptors waits for its passes so far, before
  // anything of this draw is recorded: a wait between the passes would drop
  // the render target and stencil the second pass needs.
  if (pipelineStates_.FreeDescriptorSets(frameIndex_) < 1) {
    if (auto r = submitAndWait(WaitReason::Descriptors); !r) return r;
    pipelineStates_.RecycleDescriptors(frameIndex_);
  }
  ID3D12GraphicsCommandList* list = this->list();
  if (auto r = dst.setAsRenderTarget(state.EvenOdd); !r) return r;
  std::array<ID3D12Resource*, ShaderImageNum> sources{};
  std::array<Image*, ShaderImageNum> srcImages{};
  for (size_t i = 0; i < ShaderImageNum; i++) {
    if (bindings.Sources[i] == InvalidImageID) continue;
    srcImages[i] = &imageOf(bindings.Sources[i]);
    // A source that was just uploaded to or drawn into gets its barrier here, so the draw reads
    // the finished pixels.
    srcImages[i]->transiteState(list, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
    sources[i] = srcImages[i]->Resource();
  }
  const auto w = static_cast<float>(dst.TextureWidth());
  const auto h = static_cast<float>(dst.TextureHeight());
  if (custom == nullptr) {
    std::array<float, BuiltinUniformFloatNum>& u = builtinUniforms_;
    // The array is reused between draws, and some entries are set only for certain filters;
    // without the clearing they would keep the values of an earlier draw.
    u.fill(0);
    u[0] = w;
    u[1] = h;
    const Image* src = srcImages[0];
    if (state.Filter != FilterNearest && src != nullptr) {
      u[2] = static_cast<float>(src->TextureWidth());
      u[3] = static_cast<float>(src->TextureHeight());
    }
    // The matrix takes entries 4 to 19 and the translation 20 to 23, so the source region starts
    // at 24.
    colorM.Elements(std::span<float, 16>(&u[4], 16), std::span<float, 4>(&u[20], 4));
    const Region& s = state.SrcRegion;
    // The region goes in as two corners: X = 10 with Width = 20 is stored as 10 and 30.
    u[24] = s.X;
    u[25] = s.Y;
    u[26] = s.X + s.Width;
    u[27] = s.Y + s.Height;
    if (state.Filter == FilterScreen && src != nullptr) {
      // The scale from source to target, by the images' own widths and not their textures': 1280
      // over 640 gives 2.
      u[28] = static_cast<float>(dst.width_) / static_cast<float>(src->width_);
    }
  }
  // The constant block, in the ring: one for both passes of an even-odd
  // fill, which read the same values.
  const auto blockBytes = static_cast<UINT>((uniforms.size_bytes() + 255) / 256 * 256);
  auto block = upload(std::max<UINT>(blockBytes, 256), D3D12_CONSTANT_BUFFER_DATA_PLACEMENT_ALIGNMENT);
  if (!block) return std::unexpected(block.error());
  if (!uniforms.empty()) std::memcpy(block->Data, uniforms.data(), uniforms.size_bytes());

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
  // Set again for each draw, as a list that was closed and reopened starts without its earlier
  // bindings.
  list->IASetVertexBuffers(0, 1, &vertexView_);
  list->IASetIndexBuffer(&indexView_);

  // Even-odd: the first pass only inverts the stencil where triangles
  // cover, the second draws where it is odd.
  static constexpr StencilMode kEvenOdd[] = {PrepareStencil, DrawWithStencil};
  static constexpr StencilMode kPlain[] = {NoStencil};
  const std::span<const StencilMode> modes = state.EvenOdd ? std::span<const StencilMode>(kEvenOdd) : kPlain;
  bool first = true;
  for (StencilMode mode : modes) {
    // The colour matrix variant is chosen only when the matrix changes something. The stencil mode
    // is part of the choice, so the two passes of an even-odd fill get different pipelines.
    base::Result<ID3D12PipelineState*> pipeline =
        custom != nullptr
            ? custom->PipelineState(state.Mode, mode)
            : pipelineStates_.Builtin(device_.Get(), {!colorM.IsIdentity(), state.Mode, state.Filter, state.Address,
                                                      mode, dst.screen_});
    if (!pipeline) return std::unexpected(pipeline.error());
    // Only the first pass writes descriptors; the second has the same sources and block and binds
    // the same set again. The size passed is the padded one that was reserved in the ring.
    if (auto r = pipelineStates_.Use(device_.Get(), list, frameIndex_, *pipeline, sources, block->GPUAddress,
                                     std::max<UINT>(blockBytes, 256), first);
        !r) {
      return r;
    }
    first = false;
    // The base vertex is 0, so indices count from the start of the vertices SetVertices gave last;
    // indexOffset is counted in indices, not bytes.
    list->DrawIndexedInstanced(static_cast<UINT>(indexLen), 1, static_cast<UINT>(indexOffset), 0, 0);
  }
  return {};
}

}  // namespace veskel::graphicsdriver::directx
