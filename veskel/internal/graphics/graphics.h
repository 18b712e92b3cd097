// The engine's side of custom shaders: the source text appended to every
// game shader (the uniforms the engine fills itself and the functions that
// find the source images on their textures) and the compile step that
// turns a game's shader source into a program the image layers draw with.
//
//   base::Result<shaderir::Program> program = graphics::CompileShader(source);
//   // program->UniformNames: the eight preserved names, then the game's.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "veskel/internal/shaderir/program.h"

namespace veskel::graphics {

// Source images of a draw, and the texture count given to the compiler.
inline constexpr int ShaderImageNum = 4;

// The uniforms the engine declares and fills, at these positions of a
// program's uniform list.
inline constexpr int PreservedUniformVariablesNum = 8;
inline constexpr int TextureDestinationSizeUniformVariableIndex = 0;
inline constexpr int TextureSourceSizesUniformVariableIndex = 1;
inline constexpr int TextureDestinationRegionOriginUniformVariableIndex = 2;
inline constexpr int TextureDestinationRegionSizeUniformVariableIndex = 3;
inline constexpr int TextureSourceOffsetsUniformVariableIndex = 4;
inline constexpr int TextureSourceRegionOriginUniformVariableIndex = 5;
inline constexpr int TextureSourceRegionSizeUniformVariableIndex = 6;
inline constexpr int ProjectionMatrixUniformVariableIndex = 7;

// The names of the preserved uniforms, by index.
std::span<const std::string_view, PreservedUniformVariablesNum> PreservedUniformNames();

// The text appended to every shader source, made once.
const std::string& ShaderSuffix();

// Parses and compiles `source` followed by the suffix, with the vertex
// entry "__vertex" and the fragment entry "Fragment". The compiler's errors
// come back unchanged.
base::Result<shaderir::Program> CompileShader(std::string_view source);

}  // namespace veskel::graphics
