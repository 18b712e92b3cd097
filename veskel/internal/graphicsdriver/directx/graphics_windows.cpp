/*
 * Finds a Direct3D 12 device and runs frames on it through one command queue and one command list.
 * Probing only picks the adapter and device; Initialize must follow before anything is recorded,
 * since it makes the queue, list and fences. Begin waits until the GPU has finished with a frame
 * slot and reopens the list on that slot's allocator, and End submits the list and presents. Each
 * submission signals the slot's fence, and that value decides when the slot's allocator, uploads,
 * descriptors and disposed images may be reused or released.
 */
#include "veskel/internal/graphicsdriver/directx/graphics_windows.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/fatal.h"
#include "veskel/internal/graphicsdriver/directx/directx_windows.h"

namespace veskel::graphicsdriver::directx {

// The outcome of the one probe is kept either way: after a failure theGraphics stays null, and
// later calls return null without trying again.
graphicsdriver::Graphics* Get() {
  static std::once_flag once;
  static std::unique_ptr<Graphics> theGraphics;
  std::call_once(once, [] {
    const char* value = std::getenv("VESKEL_DIRECTX");
    // A failed probe is not shown: the engine runs on OpenGL instead.
    if (auto g = Graphics::Probe(ParseEnvironment(value ? value : ""))) theGraphics = std::move(*g);
  });
  return theGraphics.get();
}

// On failure g is destroyed here. Its commandQueue_ is still null at that point, so the destructor
// skips the fence waits.
base::Result<std::unique_ptr<Graphics>> Graphics::Probe(const Environment& env, const char* d3d12Library) {
  std::unique_ptr<Graphics> g(new Graphics());
  if (auto r = g->probe(env, d3d12Library); !r) return std::unexpected(r.error());
  return g;
}

// The order matters. The library is opened before anything is asked of it, and the debug layer is
// enabled before a device exists, because enabling it later would remove the device. On success
// both adapter_ and device_ are set.
base::Result<> Graphics::probe(const Environment& env, const char* d3d12Library) {
  // Whatever was obtained is released on the way out of a failure.
  auto fail = [this](base::Error e) -> base::Result<> {
    adapter_.Reset();
    factory_.Reset();
    debug_.Reset();
    return std::unexpected(std::move(e));
  };
  // Nothing has been obtained yet, so this failure needs no release.
  if (auto r = OpenSystemLibrary(d3d12Library); !r) return r;
  if (env.Debug) {
    auto debug = GetDebugInterface();
    if (!debug) return fail(debug.error());
    debug_ = std::move(*debug);
    debug_->EnableDebugLayer();
  }
  auto factory = CreateFactory(debug_ ? DXGI_CREATE_FACTORY_DEBUG : 0);
  if (!factory) return fail(factory.error());
  factory_ = std::move(*factory);

  if (env.Warp) {
    if (auto r = Check("IDXGIFactory4::EnumWarpAdapter",
                       factory_->EnumWarpAdapter(__uuidof(IDXGIAdapter1), adapter_.PutVoid()));
        !r) {
      return fail(r.error());
    }
    auto device = CreateDevice(adapter_.Get());
    if (!device) return fail(device.error());
    device_ = std::move(*device);
    return {};
  }
  // The first hardware adapter whose device can be made. The device is made
  // at once, not after the test form of D3D12CreateDevice: under Wine that
  // form makes and drops a whole Vulkan instance and device, which cost as
  // long again as the device kept.
  for (UINT i = 0;; i++) {
    // A new pointer each round, so an adapter that is passed over is released before the next one
    // is fetched.
    Com<IDXGIAdapter1> adapter;
    const HRESULT hr = factory_->EnumAdapters1(i, adapter.Put());
    // Running past the last adapter is the normal end of the list and leads to the "not supported"
    // error below.
    if (hr == DXGI_ERROR_NOT_FOUND) break;
    if (hr != 0) return fail(HResultError("IDXGIFactory4::EnumAdapters1", hr));
    DXGI_ADAPTER_DESC1 desc{};
    if (auto r = Check("IDXGIAdapter1::GetDesc1", adapter->GetDesc1(&desc)); !r) return fail(r.error());
    if ((desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0) continue;
    // A device that cannot be made rules out this adapter only, whereas a failed enumeration or
    // description ends the probe.
    auto device = CreateDevice(adapter.Get());
    if (!device) continue;
    adapter_ = std::move(adapter);
    device_ = std::move(*device);
    return {};
  }
  return fail(base::Error::New("directx: DirectX 12 is not supported"));
}

// The GPU may still be reading what is released below, so each slot's fence is waited for first.
// Without a queue there are no fences to wait on, as after a probe without Initialize or after an
// Initialize that failed. A wait's error is dropped because a destructor cannot report it.
Graphics::~Graphics() {
  if (commandQueue_) {
    for (int slot = 0; slot < FrameCount; slot++) (void)waitForSlot(slot, WaitReason::Release);
  }
  for (int slot = 0; slot < FrameCount; slot++) releaseFrame(slot);
  for (auto& [id, image] : images_) image->disposeImpl();
  for (auto& [id, shader] : shaders_) shader->disposeImpl();
  if (fenceWaitEvent_ != nullptr) CloseHandle(fenceWaitEvent_);
}

// Makes the objects that last as long as the driver: one queue and one list, plus an allocator, a
// fence and an upload ring for each frame slot. It needs the device_ that probe set.
base::Result<> Graphics::Initialize() {
  auto event = CreateWaitEvent();
  if (!event) return std::unexpected(event.error());
  // Everything this call made is released when a step fails.
  auto fail = [this](base::Error e) -> base::Result<> {
    commandList_.Reset();
    rtvDescriptorHeap_.Reset();
    for (int i = 0; i < FrameCount; i++) {
      fences_[i].Reset();
      commandAllocators_[i].Reset();
    }
    commandQueue_.Reset();
    CloseHandle(fenceWaitEvent_);
    fenceWaitEvent_ = nullptr;
    return std::unexpected(std::move(e));
  };
  // From here on fail has an event to close; the return above it comes before there is anything to
  // release.
  fenceWaitEvent_ = *event;

  // A zeroed description means a direct queue of normal priority, which matches the type of the
  // allocators and the list.
  const D3D12_COMMAND_QUEUE_DESC queueDesc{};
  if (auto r = Check("ID3D12Device::CreateCommandQueue",
                     device_->CreateCommandQueue(&queueDesc, __uuidof(ID3D12CommandQueue), commandQueue_.PutVoid()));
      !r) {
    return fail(r.error());
  }
  for (int i = 0; i < FrameCount; i++) {
    if (auto r = Check("ID3D12Device::CreateCommandAllocator",
                       device_->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, __uuidof(ID3D12CommandAllocator),
                                                       commandAllocators_[i].PutVoid()));
        !r) {
      return fail(r.error());
    }
  }
  for (int i = 0; i < FrameCount; i++) {
    if (auto r = Check("ID3D12Device::CreateFence", device_->CreateFence(0, D3D12_FENCE_FLAG_NONE,
                                                                         __uuidof(ID3D12Fence), fences_[i].PutVoid()));
        !r) {
      return fail(r.error());
    }
  }
  if (auto r = Check("ID3D12Device::CreateCommandList",
                     device_->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, commandAllocators_[0].Get(), nullptr,
                                                __uuidof(ID3D12GraphicsCommandList), commandList_.PutVoid()));
      !r) {
    return fail(r.error());
  }
  // CreateCommandList hands the list over open, but Reset accepts only a closed one.
  if (auto r = Check("ID3D12GraphicsCommandList::Close", commandList_->Close()); !r) return fail(r.error());
  D3D12_DESCRIPTOR_HEAP_DESC rtvDesc{};
  rtvDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
  rtvDesc.NumDescriptors = FrameCount;
  if (auto r = Check("ID3D12Device::CreateDescriptorHeap",
                     device_->CreateDescriptorHeap(&rtvDesc, __uuidof(ID3D12DescriptorHeap),
                                                   rtvDescriptorHeap_.PutVoid()));
      !r) {
    return fail(r.error());
  }
  // The distance between two descriptors depends on the device, so it is asked for once and used
  // to step through the heap in createRenderTargetViews.
  rtvDescriptorSize_ = device_->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
  if (auto r = pipelineStates_.Initialize(device_.Get()); !r) return fail(r.error());
  // The rings share uploadHeap_ as their source of chunks, but each is recycled only with its own
  // slot.
  for (auto& ring : rings_) ring = std::make_unique<UploadRing>(uploadHeap_);
  return {};
}

// The one description of a committed buffer: the upload rings' chunks and
// the read-back buffers.
base::Result<Com<ID3D12Resource>> Graphics::createBuffer(UINT64 size, D3D12_HEAP_TYPE type) {
  D3D12_HEAP_PROPERTIES heap{};
  heap.Type = type;
  heap.CPUPageProperty = D3D12_CPU_PAGE_PROPERTY_UNKNOWN;
  heap.MemoryPoolPreference = D3D12_MEMORY_POOL_UNKNOWN;
  heap.CreationNodeMask = 1;
  heap.VisibleNodeMask = 1;
  // Direct3D 12 requires this form of a buffer: the size goes in Width, the other dimensions are
  // 1, the format is unknown and the layout is row-major.
  D3D12_RESOURCE_DESC desc{};
  desc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
  desc.Width = size;
  desc.Height = 1;
  desc.DepthOrArraySize = 1;
  desc.MipLevels = 1;
  desc.Format = DXGI_FORMAT_UNKNOWN;
  desc.SampleDesc.Count = 1;
  desc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
  // The heap type fixes the state: a read-back buffer has to start as a copy destination and an
  // upload buffer as generic read.
  const D3D12_RESOURCE_STATES state =
      type == D3D12_HEAP_TYPE_READBACK ? D3D12_RESOURCE_STATE_COPY_DEST : D3D12_RESOURCE_STATE_GENERIC_READ;
  Com<ID3D12Resource> buffer;
  if (auto r = Check("ID3D12Device::CreateCommittedResource",
                     device_->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, state, nullptr,
                                                      __uuidof(ID3D12Resource), buffer.PutVoid()));
      !r) {
    return std::unexpected(r.error());
  }
  return buffer;
}

namespace {

// An upload buffer mapped for its whole life (upload heaps may stay
// mapped while the GPU reads them).
class MappedChunk final : public UploadChunk {
 public:
  MappedChunk(Com<ID3D12Resource> buffer, uint8_t* data, uint64_t size)
      : buffer_(std::move(buffer)), data_(data), size_(size) {}
  // The destructor's body runs before the members are destroyed, so the buffer is still held when
  // it is unmapped.
  ~MappedChunk() override { buffer_->Unmap(0, nullptr); }
  uint8_t* Data() override { return data_; }
  uint64_t GPUAddress() const override { return buffer_->GetGPUVirtualAddress(); }
  uint64_t Size() const override { return size_; }
  ID3D12Resource* Resource() const { return buffer_.Get(); }

 private:
  Com<ID3D12Resource> buffer_;
  uint8_t* data_;
  uint64_t size_;
};

}  // namespace

// The downcast holds because the rings take their chunks from uploadHeap_, whose NewChunk makes
// nothing but MappedChunk.
ID3D12Resource* Graphics::UploadResource(const UploadRing::Allocation& at) {
  return static_cast<MappedChunk*>(at.Chunk)->Resource();
}

base::Result<std::unique_ptr<UploadChunk>> Graphics::UploadHeap::NewChunk(uint64_t size) {
  auto buffer = graphics_.createBuffer(size, D3D12_HEAP_TYPE_UPLOAD);
  if (!buffer) return std::unexpected(buffer.error());
  void* p = nullptr;
  // The empty range tells Direct3D that the CPU will not read this memory, only write to it.
  const D3D12_RANGE none{0, 0};
  if (auto r = Check("ID3D12Resource::Map", (*buffer)->Map(0, &none, &p)); !r) return std::unexpected(r.error());
  return std::make_unique<MappedChunk>(std::move(*buffer), static_cast<uint8_t*>(p), size);
}

// Takes memory from the ring of uploadSlot_, not of frameIndex_: the two can differ between a
// resize and the next Begin. The memory stays valid until that slot is recycled.
base::Result<UploadRing::Allocation> Graphics::upload(uint64_t bytes, uint64_t alignment) {
  return rings_[uploadSlot_]->Allocate(bytes, alignment);
}

// The sum covers all slots; a ring that Initialize has not made yet counts as 0.
uint64_t Graphics::UploadCapacity() const {
  uint64_t total = 0;
  for (const auto& ring : rings_) total += ring ? ring->Capacity() : 0;
  return total;
}

// Blocks until the GPU has reached the last value signalled for the slot. If the fence is already
// there it returns at once and counts nothing, so waits_ holds only the real waits, by reason.
base::Result<> Graphics::waitForSlot(int slot, WaitReason reason) {
  ID3D12Fence* fence = fences_[slot].Get();
  const UINT64 value = fenceValues_[slot];
  if (fence->GetCompletedValue() >= value) return {};
  waits_[static_cast<size_t>(reason)]++;
  if (auto r = Check("ID3D12Fence::SetEventOnCompletion", fence->SetEventOnCompletion(value, fenceWaitEvent_)); !r) {
    return r;
  }
  return WaitForEvent(fenceWaitEvent_);
}

// Closes the list, runs it and signals the fences that guard what it uses. The list stays closed
// afterwards, so a caller that wants to go on recording has to reset it, as submitAndWait and
// resizeSwapChain do.
base::Result<> Graphics::submit() {
  if (auto r = Check("ID3D12GraphicsCommandList::Close", list()->Close()); !r) return r;
  ID3D12CommandList* lists[] = {list()};
  commandQueue_->ExecuteCommandLists(1, lists);
  // The uploads' slot too: a resize in the flush moved the list to the
  // other slot, but this work still reads the first slot's ring.
  for (int slot : {frameIndex_, uploadSlot_}) {
    // Raised before the signal, so that a later waitForSlot waits for this submission and not for
    // the one before.
    fenceValues_[slot]++;
    if (auto r = Check("ID3D12CommandQueue::Signal", commandQueue_->Signal(fences_[slot].Get(), fenceValues_[slot]));
        !r) {
      return r;
    }
    // With both slots at 0 the loop would signal the same fence twice, so it stops after the
    // first. With frameIndex_ 1 and uploadSlot_ 0 it signals both.
    if (uploadSlot_ == frameIndex_) break;
  }
  return {};
}

// Runs what has been recorded so far, waits for it to finish and reopens the list, so the caller
// can go on within the same frame. When both slots are the same, the second wait returns at once.
base::Result<> Graphics::submitAndWait(WaitReason reason) {
  if (auto r = submit(); !r) return r;
  for (int slot : {frameIndex_, uploadSlot_}) {
    if (auto r = waitForSlot(slot, reason); !r) return r;
  }
  // Recording goes on into the same allocator: it is reset only when its
  // slot is recycled.
  return Check("ID3D12GraphicsCommandList::Reset", list()->Reset(commandAllocators_[frameIndex_].Get(), nullptr));
}

// Releases the images and shaders that were disposed of while the slot was in use. The GPU must be
// done with the slot, so callers wait for its fence first.
void Graphics::releaseFrame(int slot) {
  for (std::unique_ptr<Image>& image : disposedImages_[slot]) image->disposeImpl();
  disposedImages_[slot].clear();
  for (std::unique_ptr<Shader>& shader : disposedShaders_[slot]) shader->disposeImpl();
  disposedShaders_[slot].clear();
}

// The wait has to come first: everything after it frees or overwrites memory that the GPU may
// still be reading, and an allocator must not be reset while its commands are running.
base::Result<> Graphics::recycleSlot(int slot) {
  if (auto r = waitForSlot(slot, WaitReason::SlotReuse); !r) return r;
  releaseFrame(slot);
  rings_[slot]->Recycle();
  pipelineStates_.RecycleDescriptors(slot);
  return Check("ID3D12CommandAllocator::Reset", commandAllocators_[slot]->Reset());
}

base::Result<> Graphics::Begin() {
  // A flush that failed may have left the list open; closing a closed one
  // changes nothing.
  (void)list()->Close();
  // The slot follows the back buffer that is drawn next; without a swap chain, slot 0 serves every
  // frame.
  frameIndex_ = swapChain_ ? static_cast<int>(swapChain_->GetCurrentBackBufferIndex()) : 0;
  uploadSlot_ = frameIndex_;
  // The vertices of the last flush lie in a ring that may be recycled below, so SetVertices has to
  // be called again before they count as set.
  hasVertices_ = false;
  if (auto r = recycleSlot(frameIndex_); !r) return r;
  return Check("ID3D12GraphicsCommandList::Reset", list()->Reset(commandAllocators_[frameIndex_].Get(), nullptr));
}

// The change to the present state has to be recorded before submit closes the list, since a back
// buffer can only be presented in that state. Without present, the work is submitted and nothing
// is shown.
base::Result<> Graphics::End(bool present) {
  if (present && screenImage_ != nullptr) screenImage_->transiteState(list(), D3D12_RESOURCE_STATE_PRESENT);
  if (auto r = submit(); !r) return r;
  if (!present) return {};
  if (!swapChain_) return base::Fail("directx: the swap chain is not initialized yet at End");
  // A sync interval of 1 waits for the next vertical blank, and 0 presents without waiting.
  return Check("IDXGISwapChain4::Present", swapChain_->Present(vsyncEnabled_ ? 1 : 0, 0));
}

// Makes the queue stall: the gate starts at 0 and the queue waits for 1, so work submitted after
// this call does not run until the caller signals 1 on the returned fence.
base::Result<Com<ID3D12Fence>> Graphics::HoldQueue() {
  Com<ID3D12Fence> gate;
  if (auto r = Check("ID3D12Device::CreateFence",
                     device_->CreateFence(0, D3D12_FENCE_FLAG_NONE, __uuidof(ID3D12Fence), gate.PutVoid()));
      !r) {
    return std::unexpected(r.error());
  }
  if (auto r = Check("ID3D12CommandQueue::Wait", commandQueue_->Wait(gate.Get(), 1)); !r) {
    return std::unexpected(r.error());
  }
  return gate;
}

// Copies both arrays into the upload ring, so the caller's memory is not needed after the call.
// The views are replaced only once both allocations have succeeded.
base::Result<> Graphics::SetVertices(std::span<const float> vertices, std::span<const uint16_t> indices) {
  // At least one byte is asked for, so an empty array still gets an address; the views below keep
  // the true size of 0.
  auto vb = upload(std::max<uint64_t>(vertices.size_bytes(), 1), 16);
  if (!vb) return std::unexpected(vb.error());
  auto ib = upload(std::max<uint64_t>(indices.size_bytes(), 1), 16);
  if (!ib) return std::unexpected(ib.error());
  if (!vertices.empty()) std::memcpy(vb->Data, vertices.data(), vertices.size_bytes());
  if (!indices.empty()) std::memcpy(ib->Data, indices.data(), indices.size_bytes());
  // The stride is in bytes, 4 for each float of a vertex.
  vertexView_ = {vb->GPUAddress, static_cast<UINT>(vertices.size_bytes()), VertexFloatNum * 4};
  indexView_ = {ib->GPUAddress, static_cast<UINT>(indices.size_bytes()), DXGI_FORMAT_R16_UINT};
  hasVertices_ = true;
  return {};
}

// Needs the window to be set. The first call makes the swap chain and later ones resize it, which
// submits the work recorded so far. The returned pointer is borrowed: images_ owns the image.
base::Result<graphicsdriver::Image*> Graphics::NewScreenFramebufferImage(int width, int height) {
  if (window_ == nullptr) return base::Fail("directx: the window handle is not initialized yet");
  if (auto r = swapChain_ ? resizeSwapChain(width, height) : initSwapChain(width, height); !r) {
    return std::unexpected(r.error());
  }
  auto image = std::make_unique<Image>(*this, ++nextImageID_, width, height, true);
  Image* i = image.get();
  addImage(std::move(image));
  return i;
}

base::Result<> Graphics::initSwapChain(int width, int height) {
  DXGI_SWAP_CHAIN_DESC1 desc{};
  desc.Width = static_cast<UINT>(width);
  desc.Height = static_cast<UINT>(height);
  desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.BufferCount = FrameCount;
  desc.Scaling = DXGI_SCALING_STRETCH;
  // The flip model needs at least two buffers and allows no multisampling, hence the sample count
  // of 1.
  desc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
  desc.AlphaMode = DXGI_ALPHA_MODE_UNSPECIFIED;
  Com<IDXGISwapChain1> swapChain1;
  // Under Direct3D 12 the swap chain is made for the command queue, not for the device.
  if (auto r = Check("IDXGIFactory4::CreateSwapChainForHwnd",
                     factory_->CreateSwapChainForHwnd(commandQueue_.Get(), window_, &desc, nullptr, nullptr,
                                                      swapChain1.Put()));
      !r) {
    return r;
  }
  if (auto r = Check("IDXGISwapChain1::QueryInterface",
                     swapChain1->QueryInterface(__uuidof(IDXGISwapChain4), swapChain_.PutVoid()));
      !r) {
    return r;
  }
  // Dropping swapChain_ makes the next NewScreenFramebufferImage start afresh here instead of
  // resizing a chain that was only half set up.
  auto fail = [this](base::Error e) -> base::Result<> {
    swapChain_.Reset();
    return std::unexpected(std::move(e));
  };
  if (auto r = Check("IDXGIFactory4::MakeWIndowAssociation",
                     factory_->MakeWindowAssociation(window_, DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER));
      !r) {
    return fail(r.error());
  }
  if (auto r = createRenderTargetViews(); !r) return fail(r.error());
  frameIndex_ = static_cast<int>(swapChain_->GetCurrentBackBufferIndex());
  return {};
}

// Back buffer i gets the descriptor i steps from the start of the heap. If one buffer cannot be
// fetched, those already held are let go, so that renderTargets_ is either complete or empty.
base::Result<> Graphics::createRenderTargetViews() {
  D3D12_CPU_DESCRIPTOR_HANDLE handle = rtvDescriptorHeap_->GetCPUDescriptorHandleForHeapStart();
  for (int i = 0; i < FrameCount; i++) {
    if (auto r = Check("IDXGISwapChain4::GetBuffer",
                       swapChain_->GetBuffer(static_cast<UINT>(i), __uuidof(ID3D12Resource),
                                             renderTargets_[i].PutVoid()));
        !r) {
      for (auto& target : renderTargets_) target.Reset();
      return r;
    }
    device_->CreateRenderTargetView(renderTargets_[i].Get(), nullptr, handle);
    handle.ptr += rtvDescriptorSize_;
  }
  return {};
}

base::Result<> Graphics::resizeSwapChain(int width, int height) {
  // The flush in progress runs first: the back buffers it drew into go.
  if (auto r = submit(); !r) return r;
  // Every slot is waited for, not just the current one, because any of them may still use a back
  // buffer that is about to go.
  for (int slot = 0; slot < FrameCount; slot++) {
    if (auto r = waitForSlot(slot, WaitReason::Resize); !r) return r;
    releaseFrame(slot);
    pipelineStates_.RecycleDescriptors(slot);
    if (auto r = Check("ID3D12CommandAllocator::Reset", commandAllocators_[slot]->Reset()); !r) return r;
  }
  // ResizeBuffers fails while any reference to an old back buffer is still held.
  for (auto& target : renderTargets_) target.Reset();
  if (auto r = Check("IDXGISwapChain4::ResizeBuffers",
                     swapChain_->ResizeBuffers(FrameCount, static_cast<UINT>(width), static_cast<UINT>(height),
                                               DXGI_FORMAT_B8G8R8A8_UNORM, 0));
      !r) {
    return r;
  }
  if (auto r = createRenderTargetViews(); !r) return r;
  // The current index can change with the resize, so frameIndex_ may now differ from uploadSlot_;
  // submit then signals both fences.
  frameIndex_ = static_cast<int>(swapChain_->GetCurrentBackBufferIndex());
  // The flush goes on recording in the new slot. Its uploads stay in the
  // ring they were written to: the batch's vertices are in it.
  return Check("ID3D12GraphicsCommandList::Reset", list()->Reset(commandAllocators_[frameIndex_].Get(), nullptr));
}

// Copies a back buffer to the CPU and returns it as tightly packed RGBA rows from the top. The
// buffer has to be in the present state, as End leaves it, and width and height must not exceed
// its size. The call blocks until the copy is done.
base::Result<std::vector<uint8_t>> Graphics::ReadBackBuffer(int index, int width, int height) {
  ID3D12Resource* target = renderTargets_[index].Get();
  if (target == nullptr) return base::Fail("directx: no back buffer %d", index);
  const D3D12_RESOURCE_DESC desc = target->GetDesc();
  D3D12_PLACED_SUBRESOURCE_FOOTPRINT layout{};
  UINT64 total = 0;
  // Asks the device how the texture is laid out in a buffer, since rows are padded to 256 bytes:
  // at a width of 100 a row holds 400 bytes but takes up 512.
  device_->GetCopyableFootprints(&desc, 0, 1, 0, &layout, nullptr, nullptr, &total);
  auto buffer = createBuffer(total, D3D12_HEAP_TYPE_READBACK);
  if (!buffer) return std::unexpected(buffer.error());
  // A list of its own: the frames' list and allocators are left as they are.
  Com<ID3D12CommandAllocator> allocator;
  Com<ID3D12GraphicsCommandList> copy;
  if (auto r = Check("ID3D12Device::CreateCommandAllocator",
                     device_->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, __uuidof(ID3D12CommandAllocator),
                                                     allocator.PutVoid()));
      !r) {
    return std::unexpected(r.error());
  }
  if (auto r = Check("ID3D12Device::CreateCommandList",
                     device_->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator.Get(), nullptr,
                                                __uuidof(ID3D12GraphicsCommandList), copy.PutVoid()));
      !r) {
    return std::unexpected(r.error());
  }
  D3D12_RESOURCE_BARRIER barrier{};
  barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
  barrier.Transition.pResource = target;
  barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
  barrier.Transition.StateBefore = D3D12_RESOURCE_STATE_PRESENT;
  barrier.Transition.StateAfter = D3D12_RESOURCE_STATE_COPY_SOURCE;
  copy->ResourceBarrier(1, &barrier);
  D3D12_TEXTURE_COPY_LOCATION dst{};
  dst.pResource = buffer->Get();
  dst.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
  dst.PlacedFootprint = layout;
  D3D12_TEXTURE_COPY_LOCATION src{};
  src.pResource = target;
  src.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
  copy->CopyTextureRegion(&dst, 0, 0, 0, &src, nullptr);
  // The same barrier with its states swapped puts the back buffer back into the present state.
  std::swap(barrier.Transition.StateBefore, barrier.Transition.StateAfter);
  copy->ResourceBarrier(1, &barrier);
  if (auto r = Check("ID3D12GraphicsCommandList::Close", copy->Close()); !r) return std::unexpected(r.error());
  ID3D12CommandList* lists[] = {copy.Get()};
  commandQueue_->ExecuteCommandLists(1, lists);
  // The copy borrows the current slot's fence; raising its value keeps later waits on that slot in
  // step.
  fenceValues_[frameIndex_]++;
  if (auto r = Check("ID3D12CommandQueue::Signal",
                     commandQueue_->Signal(fences_[frameIndex_].Get(), fenceValues_[frameIndex_]));
      !r) {
    return std::unexpected(r.error());
  }
  if (auto r = waitForSlot(frameIndex_, WaitReason::ReadBack); !r) return std::unexpected(r.error());
  void* p = nullptr;
  const D3D12_RANGE all{0, static_cast<SIZE_T>(total)};
  if (auto r = Check("ID3D12Resource::Map", (*buffer)->Map(0, &all, &p)); !r) return std::unexpected(r.error());
  // The back buffers are BGRA.
  std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; y++) {
    // Rows are found by the padded RowPitch, while the output below is indexed by the plain width.
    const auto* row = static_cast<const uint8_t*>(p) + layout.Offset + static_cast<size_t>(y) * layout.Footprint.RowPitch;
    for (int x = 0; x < width; x++) {
      uint8_t* o = &out[(static_cast<size_t>(y) * width + x) * 4];
      o[0] = row[x * 4 + 2];
      o[1] = row[x * 4 + 1];
      o[2] = row[x * 4 + 0];
      o[3] = row[x * 4 + 3];
    }
  }
  // The empty range says that the CPU wrote nothing to the buffer.
  const D3D12_RANGE written{0, 0};
  (*buffer)->Unmap(0, &written);
  return out;
}

// Hands the image over to images_ and remembers the latest screen image, which End moves to the
// present state. The plain pointer is taken before the move empties the unique_ptr.
void Graphics::addImage(std::unique_ptr<Image> image) {
  const ImageID id = image->ID();
  const bool screen = image->IsScreen();
  Image* p = image.get();
  if (!images_.emplace(id, std::move(image)).second) base::Fatalf("directx: image ID %d was already registered", id);
  if (screen) screenImage_ = p;
}

// An unknown ID gives null here, for callers that can cope with it; imageOf stops the program
// instead.
Image* Graphics::image(ImageID id) const {
  auto it = images_.find(id);
  return it == images_.end() ? nullptr : it->second.get();
}

Shader* Graphics::shader(ShaderID id) const {
  auto it = shaders_.find(id);
  return it == shaders_.end() ? nullptr : it->second.get();
}

Image& Graphics::imageOf(ImageID id) const {
  Image* i = image(id);
  if (i == nullptr) base::Fatalf("directx: image ID %d is not registered", id);
  return *i;
}

}  // namespace veskel::graphicsdriver::directx
