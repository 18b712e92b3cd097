/*
 * Compiles custom shader programs into bytecode and keeps each resulting shader in a map under its
 * ID. A shader builds its pipeline states lazily, one for each pair of composite mode and stencil
 * mode it is asked for. Disposal takes the shader out of the map and parks it in the current
 * frame's list, because Direct3D 12 does not keep pipeline states alive for command lists still in
 * flight.
 */
#include "base/fatal.h"
#include "veskel/internal/graphicsdriver/directx/graphics_windows.h"

namespace veskel::graphicsdriver::directx {

Shader::Shader(Graphics& graphics, ShaderID id, std::vector<shaderir::Type> uniformTypes,
               std::vector<int> uniformOffsets, Com<ID3DBlob> vertexShader, Com<ID3DBlob> pixelShader)
    : graphics_(graphics),
      id_(id),
      uniformTypes_(std::move(uniformTypes)),
      uniformOffsets_(std::move(uniformOffsets)),
      vertexShader_(std::move(vertexShader)),
      pixelShader_(std::move(pixelShader)) {}

base::Result<graphicsdriver::Shader*> Graphics::NewShader(std::shared_ptr<const shaderir::Program> program) {
  const shaderir::hlsl::Output hlsl = hlslCompiler_ ? hlslCompiler_(*program) : shaderir::hlsl::Compile(*program);
  auto blobs = PipelineStates::NewShader(hlsl.Source, {});
  if (!blobs) return std::unexpected(blobs.error());
  const ShaderID id = nextShaderID_ + 1;
  auto s = std::make_unique<Shader>(*this, id, program->Uniforms, hlsl.Offsets, std::move(blobs->first),
                                    std::move(blobs->second));
  Shader* p = s.get();
  if (!shaders_.emplace(id, std::move(s)).second) base::Fatalf("directx: shader ID %d was already registered", id);
  // nextShaderID_ holds the last ID given out, so it moves on only once the shader is registered
  // under the new one.
  nextShaderID_ = id;
  return p;
}

// The returned pointer is borrowed from the cache. A failed creation is not cached, so the next
// call with the same key tries again.
base::Result<ID3D12PipelineState*> Shader::PipelineState(CompositeMode mode, StencilMode stencil) {
  const auto key = std::pair{mode, stencil};
  if (auto it = pipelineStates_.find(key); it != pipelineStates_.end()) return it->second.Get();
  // Custom shaders draw only offscreen.
  auto state = graphics_.pipelineStates_.NewPipelineState(graphics_.device_.Get(), vertexShader_.Get(),
                                                          pixelShader_.Get(), mode, stencil, false);
  if (!state) return std::unexpected(state.error());
  ID3D12PipelineState* p = state->Get();
  pipelineStates_.emplace(key, std::move(*state));
  return p;
}

void Shader::Dispose() {
  Graphics& g = graphics_;
  auto it = g.shaders_.find(id_);
  if (it == g.shaders_.end()) base::Fatalf("directx: shader ID %d is not registered", id_);
  // The owning pointer moves out before the erase; the other way round, erasing the entry would
  // destroy this object in the middle of its own method.
  g.disposedShaders_[g.frameIndex_].push_back(std::move(it->second));
  g.shaders_.erase(it);
}

void Shader::disposeImpl() {
  pipelineStates_.clear();
  pixelShader_.Reset();
  vertexShader_.Reset();
}

}  // namespace veskel::graphicsdriver::directx
