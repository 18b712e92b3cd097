// The GLSL generator: the vertex and the fragment source of a compiled
// shader program, in one of three dialects. The OpenGL driver uses the
// desktop dialect without a version line, binds the attributes "A0".."A2"
// to locations 0..2, and finds uniform i as "U<i>" and texture i as "T<i>".
//
//   auto [vertex, fragment] = glsl::Compile(program, glsl::GLSLVersion::GLSLVersionDefault);
#pragma once

#include <string>

#include "veskel/internal/shaderir/program.h"

namespace veskel::shaderir::glsl {

enum class GLSLVersion : int {
  GLSLVersionDefault = 0,  // desktop GLSL, no version line
  GLSLVersionES100 = 1,
  GLSLVersionES300 = 2,
};

struct Output {
  std::string Vertex;
  std::string Fragment;
};

Output Compile(const Program& program, GLSLVersion version);

// The texts each source begins with.
std::string VertexPrelude(GLSLVersion version);
std::string FragmentPrelude(GLSLVersion version);

}  // namespace veskel::shaderir::glsl
