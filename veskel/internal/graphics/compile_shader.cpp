/*
 * Compiles a game's shader source together with the engine's suffix and rejects a program that
 * lacks an entry point. The names listed here must stand in the order of the index constants in
 * graphics.h and of the suffix's declarations, as callers look up uniforms by position.
 */
#include <array>

#include "veskel/internal/graphics/graphics.h"
#include "veskel/internal/shader/shader.h"

namespace veskel::graphics {
namespace {

constexpr std::array<std::string_view, PreservedUniformVariablesNum> kPreservedNames = {
    "__imageDstTextureSize",          "__textureSizes",         "__textureDestinationRegionOrigin",
    "__textureDestinationRegionSize", "__textureSourceOffsets", "__textureSourceRegionOrigin",
    "__textureSourceRegionSize",      "__projectionMatrix",
};

constexpr std::string_view kVertexEntry = "__vertex";
constexpr std::string_view kFragmentEntry = "Fragment";

}  // namespace

std::span<const std::string_view, PreservedUniformVariablesNum> PreservedUniformNames() { return kPreservedNames; }

base::Result<shaderir::Program> CompileShader(std::string_view source) {
  std::string text(source);
  // The game's text goes first, so positions the compiler reports in it are not shifted by the
  // suffix.
  text += ShaderSuffix();
  base::Result<shaderir::Program> program = shader::CompileSource(text, kVertexEntry, kFragmentEntry, ShaderImageNum);
  if (!program) return program;
  // A missing entry is not a compile error: it shows as a function without a block.
  if (!program->VertexFunc.Block) {
    return base::Fail("graphicscommand: vertex shader entry point '%s' is missing", kVertexEntry);
  }
  if (!program->FragmentFunc.Block) {
    return base::Fail("graphicscommand: fragment shader entry point '%s' is missing", kFragmentEntry);
  }
  return program;
}

}  // namespace veskel::graphics
