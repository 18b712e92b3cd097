/*
 * Makes the Direct3D 12 pipeline states, the root signature they share and the shader-visible
 * descriptor heap, and binds them for draws. Builtin looks a key up in the cache; on a miss it
 * compiles both shaders and has NewPipelineState build the state, which makes the root signature
 * at first need. Use then records a state, the root signature and one set of descriptors into a
 * command list. The heap is divided by frame slot, and usedSets_ counts the sets taken in each
 * slot. Initialize has to succeed before Use, which needs the heap and the descriptor size.
 */
#include <cfloat>
#include <cstring>

#include "base/fatal.h"
#include "veskel/internal/graphicsdriver/directx/graphics_windows.h"

namespace veskel::graphicsdriver::directx {
namespace {

// The 8-float vertex: position, texture coordinate, colour.
const D3D12_INPUT_ELEMENT_DESC inputElementDescs[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D12_APPEND_ALIGNED_ELEMENT,
     D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D12_APPEND_ALIGNED_ELEMENT,
     D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
    {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, D3D12_APPEND_ALIGNED_ELEMENT,
     D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
};

// Direct3D 12 does not accept colour factors in the alpha half of a blend, so with alpha set
// DstColor becomes the destination's alpha, which is what that factor means for the alpha channel.
// A value outside the enum is fatal.
D3D12_BLEND OperationToBlend(Operation op, bool alpha) {
  switch (op) {
    case Operation::Zero:
      return D3D12_BLEND_ZERO;
    case Operation::One:
      return D3D12_BLEND_ONE;
    case Operation::SrcAlpha:
      return D3D12_BLEND_SRC_ALPHA;
    case Operation::DstAlpha:
      return D3D12_BLEND_DEST_ALPHA;
    case Operation::OneMinusSrcAlpha:
      return D3D12_BLEND_INV_SRC_ALPHA;
    case Operation::OneMinusDstAlpha:
      return D3D12_BLEND_INV_DEST_ALPHA;
    case Operation::DstColor:
      return alpha ? D3D12_BLEND_DEST_ALPHA : D3D12_BLEND_DEST_COLOR;
  }
  base::Fatalf("directx: invalid operation: %d", static_cast<int>(op));
}

// Steps n descriptors on from h. The product is widened first so that it cannot wrap at 32 bits;
// with a size of 32, n = 5 moves the handle by 160 bytes.
D3D12_GPU_DESCRIPTOR_HANDLE Offset(D3D12_GPU_DESCRIPTOR_HANDLE h, UINT n, UINT size) {
  h.ptr += static_cast<UINT64>(n) * size;
  return h;
}

D3D12_CPU_DESCRIPTOR_HANDLE Offset(D3D12_CPU_DESCRIPTOR_HANDLE h, UINT n, UINT size) {
  h.ptr += static_cast<SIZE_T>(n) * size;
  return h;
}

}  // namespace

base::Result<> PipelineStates::Initialize(ID3D12Device* device) {
  D3D12_DESCRIPTOR_HEAP_DESC shaderDesc{};
  shaderDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV;
  // One heap serves all the frame slots, slot s owning the NumDescriptorsPerFrame descriptors from
  // NumDescriptorsPerFrame * s on.
  shaderDesc.NumDescriptors = NumDescriptorsPerFrame * FrameCount;
  shaderDesc.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE;
  if (auto r = Check("ID3D12Device::CreateDescriptorHeap",
                     device->CreateDescriptorHeap(&shaderDesc, __uuidof(ID3D12DescriptorHeap),
                                                  shaderDescriptorHeap_.PutVoid()));
      !r) {
    return r;
  }
  // The distance between descriptors depends on the device, so it is asked for once here and used
  // for each offset into the heap.
  shaderDescriptorSize_ = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
  return {};
}

// Made on the first call and kept. The pointer returned is borrowed: rootSignature_ holds the
// reference.
base::Result<ID3D12RootSignature*> PipelineStates::ensureRootSignature(ID3D12Device* device) {
  if (rootSignature_) return rootSignature_.Get();
  // The ranges fix the shader registers: the constant block is b0, and the sources are t0 up to
  // t(ShaderImageNum - 1), all in space 0.
  const D3D12_DESCRIPTOR_RANGE cbv{D3D12_DESCRIPTOR_RANGE_TYPE_CBV, 1, 0, 0,
                                   D3D12_DESCRIPTOR_RANGE_OFFSET_APPEND};
  const D3D12_DESCRIPTOR_RANGE srv{D3D12_DESCRIPTOR_RANGE_TYPE_SRV, ShaderImageNum, 0, 0,
                                   D3D12_DESCRIPTOR_RANGE_OFFSET_APPEND};
  D3D12_ROOT_PARAMETER params[2]{};
  // The order matters: Use binds the constants as table 0 and the sources as table 1. Both shader
  // stages see the constants, only the pixel shader the textures.
  const std::pair<const D3D12_DESCRIPTOR_RANGE*, D3D12_SHADER_VISIBILITY> tables[2] = {
      {&cbv, D3D12_SHADER_VISIBILITY_ALL}, {&srv, D3D12_SHADER_VISIBILITY_PIXEL}};
  for (int i = 0; i < 2; i++) {
    params[i].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
    params[i].DescriptorTable.NumDescriptorRanges = 1;
    params[i].DescriptorTable.pDescriptorRanges = tables[i].first;
    params[i].ShaderVisibility = tables[i].second;
  }
  // The one sampler, s0, is a static sampler of the root signature: no
  // sampler heap to make (under vkd3d each shader-visible heap costs a
  // descriptor pool of its own). The shaders filter and clamp by
  // themselves: the sampler only fetches. Past the texture's edge it
  // repeats the edge texel, as the OpenGL driver's textures do, so that
  // the screen filter's last column does not blend in the first one.
  D3D12_STATIC_SAMPLER_DESC sampler{};
  sampler.Filter = D3D12_FILTER_MIN_MAG_MIP_POINT;
  sampler.AddressU = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
  sampler.AddressV = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
  sampler.AddressW = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
  sampler.ComparisonFunc = D3D12_COMPARISON_FUNC_NEVER;
  sampler.MinLOD = -FLT_MAX;
  sampler.MaxLOD = FLT_MAX;
  sampler.ShaderRegister = 0;
  sampler.RegisterSpace = 0;
  sampler.ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
  D3D12_ROOT_SIGNATURE_DESC desc{};
  desc.NumParameters = 2;
  desc.pParameters = params;
  desc.NumStaticSamplers = 1;
  desc.pStaticSamplers = &sampler;
  // Without this flag the device would refuse the pipeline states, as they carry an input layout.
  desc.Flags = D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT;
  auto blob = SerializeRootSignature(desc);
  if (!blob) return std::unexpected(blob.error());
  if (auto r = Check("ID3D12Device::CreateRootSignature",
                     device->CreateRootSignature(0, (*blob)->GetBufferPointer(), (*blob)->GetBufferSize(),
                                                 __uuidof(ID3D12RootSignature), rootSignature_.PutVoid()));
      !r) {
    return std::unexpected(r.error());
  }
  return rootSignature_.Get();
}

// Compiles one source twice with the same macros, once for each entry point. If the vertex shader
// fails, the pixel shader is not tried.
base::Result<std::pair<Com<ID3DBlob>, Com<ID3DBlob>>> PipelineStates::NewShader(
    std::string_view source, const std::vector<D3D_SHADER_MACRO>& macros) {
  auto vs = Compile(source, macros, "VSMain", "vs_5_0");
  if (!vs) return std::unexpected(vs.error());
  auto ps = Compile(source, macros, "PSMain", "ps_5_0");
  if (!ps) return std::unexpected(ps.error());
  return std::pair{std::move(*vs), std::move(*ps)};
}

// The colour matrix flag, filter and address choose the shader macros; the mode, stencil and
// screen fields only reach NewPipelineState. The pointer returned is borrowed from cache_, so
// callers must not release it.
base::Result<ID3D12PipelineState*> PipelineStates::Builtin(ID3D12Device* device, const BuiltinPipelineStatesKey& key) {
  if (auto it = cache_.find(key); it != cache_.end()) return it->second.Get();
  auto names = BuiltinMacros(key.UseColorM, key.Filter, key.Address);
  if (!names) return std::unexpected(names.error());
  std::vector<D3D_SHADER_MACRO> macros;
  for (const char* name : *names) macros.push_back({name, "1"});
  auto blobs = NewShader(BuiltinShaderSource(), macros);
  if (!blobs) return std::unexpected(blobs.error());
  ID3DBlob* vs = blobs->first.Get();
  ID3DBlob* ps = blobs->second.Get();
  // vs and ps are read before these moves, after which builtinShaders_ holds the references that
  // keep both blobs alive while the state is created.
  builtinShaders_.push_back(std::move(blobs->first));
  builtinShaders_.push_back(std::move(blobs->second));
  auto state = NewPipelineState(device, vs, ps, key.Mode, key.Stencil, key.Screen);
  if (!state) return std::unexpected(state.error());
  ID3D12PipelineState* p = state->Get();
  // Only a finished state is stored, so a key whose creation failed is tried again at its next
  // use.
  cache_.emplace(key, std::move(*state));
  return p;
}

// Does no caching: the caller receives the reference. An even-odd fill takes two states, one with
// PrepareStencil that marks the covered pixels and one with DrawWithStencil that colours them.
base::Result<Com<ID3D12PipelineState>> PipelineStates::NewPipelineState(ID3D12Device* device, ID3DBlob* vs,
                                                                       ID3DBlob* ps, CompositeMode mode,
                                                                       StencilMode stencil, bool screen) {
  auto root = ensureRootSignature(device);
  if (!root) return std::unexpected(root.error());
  D3D12_GRAPHICS_PIPELINE_STATE_DESC desc{};
  desc.pRootSignature = *root;
  desc.VS = {vs->GetBufferPointer(), vs->GetBufferSize()};
  desc.PS = {ps->GetBufferPointer(), ps->GetBufferSize()};

  const auto [srcOp, dstOp] = Operations(mode);
  D3D12_RENDER_TARGET_BLEND_DESC& blend = desc.BlendState.RenderTarget[0];
  blend.BlendEnable = TRUE;
  blend.LogicOpEnable = FALSE;
  blend.SrcBlend = OperationToBlend(srcOp, false);
  blend.DestBlend = OperationToBlend(dstOp, false);
  blend.BlendOp = D3D12_BLEND_OP_ADD;
  blend.SrcBlendAlpha = OperationToBlend(srcOp, true);
  blend.DestBlendAlpha = OperationToBlend(dstOp, true);
  blend.BlendOpAlpha = D3D12_BLEND_OP_ADD;
  blend.LogicOp = D3D12_LOGIC_OP_NOOP;
  // The prepare pass changes the stencil only, so its colour writes are masked off.
  blend.RenderTargetWriteMask = stencil == PrepareStencil ? 0 : D3D12_COLOR_WRITE_ENABLE_ALL;
  desc.SampleMask = 0xFFFFFFFF;

  desc.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
  // Triangles of either winding are drawn, and both faces get the same stencil operations below,
  // so vertex order has no effect.
  desc.RasterizerState.CullMode = D3D12_CULL_MODE_NONE;
  desc.RasterizerState.FrontCounterClockwise = FALSE;
  desc.RasterizerState.DepthClipEnable = FALSE;

  D3D12_DEPTH_STENCIL_DESC& ds = desc.DepthStencilState;
  // With the depth test off, the depth write mask and function below have no effect.
  ds.DepthEnable = FALSE;
  ds.DepthWriteMask = D3D12_DEPTH_WRITE_MASK_ALL;
  ds.DepthFunc = D3D12_COMPARISON_FUNC_LESS;
  ds.StencilEnable = stencil != NoStencil;
  ds.StencilReadMask = 0xFF;
  ds.StencilWriteMask = 0xFF;
  D3D12_DEPTH_STENCILOP_DESC face{};
  face.StencilFailOp = D3D12_STENCIL_OP_KEEP;
  face.StencilDepthFailOp = D3D12_STENCIL_OP_KEEP;
  // Each covering triangle flips the stencil bits: from 0, two layers give 0xFF and then 0 again,
  // while three end at 0xFF. With a reference value of 0, the NOT_EQUAL test then passes just the
  // pixels covered an odd number of times.
  face.StencilPassOp = stencil == PrepareStencil ? D3D12_STENCIL_OP_INVERT : D3D12_STENCIL_OP_KEEP;
  face.StencilFunc = stencil == DrawWithStencil ? D3D12_COMPARISON_FUNC_NOT_EQUAL : D3D12_COMPARISON_FUNC_ALWAYS;
  ds.FrontFace = face;
  ds.BackFace = face;

  desc.InputLayout = {inputElementDescs, 3};
  desc.IBStripCutValue = D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_DISABLED;
  desc.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
  desc.NumRenderTargets = 1;
  // This format has to match the bound render target, so a state made for the screen cannot serve
  // an offscreen image, and screen is part of the cache key.
  desc.RTVFormats[0] = screen ? DXGI_FORMAT_B8G8R8A8_UNORM : DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.DSVFormat = DXGI_FORMAT_D24_UNORM_S8_UINT;
  desc.SampleDesc.Count = 1;
  Com<ID3D12PipelineState> state;
  if (auto r = Check("ID3D12Device::CreateGraphicsPipelineState",
                     device->CreateGraphicsPipelineState(&desc, __uuidof(ID3D12PipelineState), state.PutVoid()));
      !r) {
    return std::unexpected(r.error());
  }
  return state;
}

// With newSet, takes the slot's next set and fills its descriptors; without it, binds the slot's
// latest set again and ignores sources and uniforms. A slot's first call must therefore pass
// newSet, or the set index would be -1. The caller also has to keep a slot's sets within
// NumDescriptorsPerFrame.
base::Result<> PipelineStates::Use(ID3D12Device* device, ID3D12GraphicsCommandList* list, int slot,
                                   ID3D12PipelineState* state, const std::array<ID3D12Resource*, ShaderImageNum>& sources,
                                   UINT64 uniforms, UINT uniformBytes, bool newSet) {
  auto root = ensureRootSignature(device);
  if (!root) return std::unexpected(root.error());
  // A reference, so the increment is kept for the slot's next call.
  int& used = usedSets_[static_cast<size_t>(slot)];
  if (newSet) used++;
  // The constant block's view, then the four sources' (absent ones are
  // never sampled).
  const UINT first = static_cast<UINT>(NumDescriptorsPerFrame * slot + NumConstantBufferAndSourceTextures * (used - 1));
  // A set already in use is not rewritten, as the GPU reads descriptors when the list runs, not
  // when the draw is recorded.
  if (newSet) {
    const D3D12_CPU_DESCRIPTOR_HANDLE cpuStart = shaderDescriptorHeap_->GetCPUDescriptorHandleForHeapStart();
    // Direct3D 12 wants both the address and the size of a constant buffer view to be multiples of
    // 256.
    const D3D12_CONSTANT_BUFFER_VIEW_DESC view{uniforms, uniformBytes};
    device->CreateConstantBufferView(&view, Offset(cpuStart, first, shaderDescriptorSize_));
    for (UINT i = 0; i < ShaderImageNum; i++) {
      // An absent source still keeps its place: source i is always at first + 1 + i, so the later
      // ones stay on their own registers.
      if (sources[i] == nullptr) continue;
      D3D12_SHADER_RESOURCE_VIEW_DESC srv{};
      srv.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
      srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
      srv.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
      srv.Texture2D.MipLevels = 1;
      device->CreateShaderResourceView(sources[i], &srv, Offset(cpuStart, first + 1 + i, shaderDescriptorSize_));
    }
  }
  list->SetPipelineState(state);
  // The root signature and the heap go before the tables, whose indices refer to the one and whose
  // handles point into the other.
  list->SetGraphicsRootSignature(*root);
  ID3D12DescriptorHeap* heaps[] = {shaderDescriptorHeap_.Get()};
  list->SetDescriptorHeaps(1, heaps);
  const D3D12_GPU_DESCRIPTOR_HANDLE gpuStart = shaderDescriptorHeap_->GetGPUDescriptorHandleForHeapStart();
  list->SetGraphicsRootDescriptorTable(0, Offset(gpuStart, first, shaderDescriptorSize_));
  list->SetGraphicsRootDescriptorTable(1, Offset(gpuStart, first + 1, shaderDescriptorSize_));
  return {};
}

}  // namespace veskel::graphicsdriver::directx
