/*
 * Turns the intermediate program of a custom shader into a linked GL program. Compile has the GLSL
 * compiler set on the graphics object write both stages, then compiles and links them through its
 * context; Dispose deletes the program and takes the shader out of the graphics object's table.
 */
#include "veskel/internal/graphicsdriver/opengl/graphics.h"

namespace veskel::graphicsdriver::opengl {

Shader::Shader(ShaderID id, Graphics& graphics, std::shared_ptr<const shaderir::Program> ir)
    : id_(id), graphics_(graphics), ir_(std::move(ir)) {}

void Shader::Dispose() {
  graphics_.context_.DeleteProgram(p_);
  // Destroys this shader.
  const ShaderID id = id_;
  graphics_.shaders_.erase(id);
}

base::Result<> Shader::Compile() {
  if (!graphics_.glslCompiler_) return base::Fail("opengl: no GLSL compiler is set for custom shaders");
  const auto [vertex, fragment] = graphics_.glslCompiler_(*ir_);
  Context& context = graphics_.context_;

  base::Result<ShaderNative> vs = context.NewShader(GL_VERTEX_SHADER, vertex);
  if (!vs) return base::Fail("opengl: vertex shader compile error: %w, source:\n%s", vs.error(), vertex);
  base::Result<ShaderNative> fs = context.NewShader(GL_FRAGMENT_SHADER, fragment);
  if (!fs) {
    // The fragment stage failed, so nothing further down would release the vertex shader.
    context.DeleteShader(*vs);
    return base::Fail("opengl: fragment shader compile error: %w, source:\n%s", fs.error(), fragment);
  }
  const ShaderNative shaders[] = {*vs, *fs};
  base::Result<ProgramNative> p = context.NewProgram(shaders, theArrayBufferLayout().names());
  // The linked program keeps the shader objects alive in GL.
  context.DeleteShader(*fs);
  context.DeleteShader(*vs);
  // Tested after the deletes, so a failed link leaves no shader object behind.
  if (!p) return std::unexpected(p.error());
  p_ = *p;
  return {};
}

}  // namespace veskel::graphicsdriver::opengl
