/*
 * Builds the built-in programs and makes programs current with their uniforms and textures,
 * skipping GL calls that would change nothing. OpenGLState links each built-in once per key and
 * owns the buffers; Graphics::UseProgram compares every request with the last program, uniform
 * values and texture unit recorded there. Those records must match the real context, so Reset
 * clears the program and uniforms, and the first UseProgram afterwards sets up the vertex layout
 * again.
 */
#include "veskel/internal/graphicsdriver/opengl/program.h"

#include <algorithm>

#include "base/fatal.h"
#include "veskel/internal/graphicsdriver/opengl/graphics.h"
#include "veskel/internal/graphicsdriver/opengl/shaders.h"
#include "veskel/internal/shaderir/program.h"

namespace veskel::graphicsdriver::opengl {

// total_ is the stride in bytes, at 4 bytes a float: parts of 2, 2 and 4 floats give 32.
ArrayBufferLayout::ArrayBufferLayout(std::vector<ArrayBufferLayoutPart> parts) : parts_(std::move(parts)) {
  for (const ArrayBufferLayoutPart& part : parts_) {
    names_.push_back(part.name);
    total_ += 4 * part.num;
  }
}

// Part i becomes attribute i, at offsets 0, 8 and 16 for the standard layout. GL records the
// buffer bound to GL_ARRAY_BUFFER with each pointer, so the vertex buffer must be bound before
// this call.
void ArrayBufferLayout::Enable(Context& context) const {
  for (size_t i = 0; i < parts_.size(); i++) context.GL().EnableVertexAttribArray(static_cast<GLuint>(i));
  intptr_t offset = 0;
  for (size_t i = 0; i < parts_.size(); i++) {
    context.VertexAttribPointer(static_cast<GLuint>(i), parts_[i].num, total_, offset);
    offset += 4 * parts_[i].num;
  }
}

const ArrayBufferLayout& theArrayBufferLayout() {
  static const ArrayBufferLayout layout = [] {
    ArrayBufferLayout l({{"A0", 2}, {"A1", 2}, {"A2", 4}});
    if (l.floatNum() != VertexFloatNum) {
      base::Fatalf("vertex float num must be %d but %d", VertexFloatNum, l.floatNum());
    }
    return l;
  }();
  return layout;
}

namespace {

// A built-in source that does not compile is fatal, whereas Program returns a link failure to its
// caller.
ShaderNative compileBuiltin(Context& context, GLenum kind, const std::string& source) {
  checkGLSL(source);
  base::Result<ShaderNative> s = context.NewShader(kind, source);
  if (!s) base::Fatalf("graphics: shader compiling error:\n%s", s.error());
  return *s;
}

}  // namespace

base::Result<> OpenGLState::Reset(Context& context) {
  if (base::Result<> r = context.Reset(); !r) return r;

  lastProgram_ = zeroProgram;
  // GL puts off deleting a program while it is current, so none may be current when the loop below
  // deletes them.
  context.GL().UseProgram(0);
  lastUniforms_.clear();

  for (ProgramNative& p : programs_) {
    if (p == zeroProgram) continue;
    context.DeleteProgram(p);
    p = zeroProgram;
  }
  for (ShaderNative& s : vertexShaders_) {
    if (s == 0) continue;
    context.DeleteShader(s);
    s = 0;
  }
  for (BufferNative* b : {&arrayBuffer_, &elementArrayBuffer_, &regionBuffer_}) {
    if (*b == zeroBuffer) continue;
    context.GL().DeleteBuffers(1, b);
    *b = zeroBuffer;
  }
  // The region buffer is gone, so its attribute must not stay enabled for later draws.
  // RegionBuffer enables it again when it makes a new buffer.
  context.GL().DisableVertexAttribArray(RegionAttribute);

  arrayBuffer_ = context.NewArrayBuffer(kArrayBufferBytes);
  elementArrayBuffer_ = context.NewElementArrayBuffer(kElementArrayBufferBytes);
  return {};
}

base::Result<ProgramNative> OpenGLState::Program(Context& context, const ProgramKey& key) {
  ProgramNative& program = programs_[static_cast<size_t>(key.Index())];
  if (program != zeroProgram) return program;
  // Vertex shaders differ only by whether they take a region per vertex, so two slots serve all
  // keys and stay alive for later links.
  ShaderNative& vertexShader = vertexShaders_[key.RegionPerVertex ? 1 : 0];
  if (vertexShader == 0) {
    vertexShader = compileBuiltin(context, GL_VERTEX_SHADER, vertexShaderStr(key.RegionPerVertex));
  }
  const ShaderNative fragmentShader = compileBuiltin(
      context, GL_FRAGMENT_SHADER, fragmentShaderStr(key.UseColorM, key.Filter, key.Address, key.RegionPerVertex,
                                                           key.IdentityColorScale));
  const ShaderNative pair[] = {vertexShader, fragmentShader};
  static const std::string withRegion[] = {"A0", "A1", "A2", "A3"};
  const std::span<const std::string> names =
      key.RegionPerVertex ? std::span<const std::string>(withRegion) : theArrayBufferLayout().names();
  base::Result<ProgramNative> p = context.NewProgram(pair, names);
  // The linked program keeps the fragment shader alive in GL.
  context.DeleteShader(fragmentShader);
  // On failure the slot is still zero, so a later call with this key builds it again.
  if (!p) return std::unexpected(p.error());
  program = *p;
  return program;
}

BufferNative OpenGLState::RegionBuffer(Context& context) {
  if (regionBuffer_ != zeroBuffer) return regionBuffer_;
  regionBuffer_ = context.NewArrayBuffer(RegionBufferBytes);
  // The pointer captures the region buffer, which is still bound from its creation: four floats a
  // vertex, so a stride of 16 bytes.
  context.VertexAttribPointer(RegionAttribute, 4, 16, 0);
  context.GL().EnableVertexAttribArray(RegionAttribute);
  // Code that works on GL_ARRAY_BUFFER expects the vertex buffer there.
  context.GL().BindBuffer(GL_ARRAY_BUFFER, arrayBuffer_);
  return regionBuffer_;
}

base::Result<> Graphics::UseProgram(ProgramNative program, std::span<const UniformVariable> uniforms,
                                    const std::array<TextureVariable, ShaderImageNum>& textures) {
  OpenGLState& s = state_;
  const Functions& gl = context_.GL();
  if (s.lastProgram_ != program) {
    gl.UseProgram(program);
    if (s.lastProgram_ == zeroProgram) {
      // The first program since a reset: the vertex buffer is still bound
      // to GL_ARRAY_BUFFER from its creation.
      theArrayBufferLayout().Enable(context_);
      gl.BindBuffer(GL_ARRAY_BUFFER, s.arrayBuffer_);
      gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.elementArrayBuffer_);
    }
    s.lastProgram_ = program;
    // GL keeps uniform values per program, but this cache holds those of one program only, so a
    // switch drops it and every uniform is sent again.
    s.lastUniforms_.clear();
    s.lastActiveTexture_ = 0;
    gl.ActiveTexture(GL_TEXTURE0);
    context_.ForgetLastTexture();
  }

  for (const UniformVariable& u : uniforms) {
    const int expected = u.typ->FloatNum();
    // A mismatch returns midway. Uniforms already sent are in the cache too, so the two still
    // agree.
    if (expected != static_cast<int>(u.value.size())) {
      return base::Fail("opengl: length of a uniform variables %s (%s) doesn't match: expected %d but %d", *u.name,
                        u.typ->String(), expected, static_cast<int>(u.value.size()));
    }
    std::vector<float>* cached = nullptr;
    if (auto it = s.lastUniforms_.find(*u.name); it != s.lastUniforms_.end()) {
      cached = &it->second;
      // Element-wise float comparison: a NaN is never equal, so it is sent
      // every time.
      if (std::equal(cached->begin(), cached->end(), u.value.begin(), u.value.end())) continue;
    }
    context_.UniformFloats(program, *u.name, u.value, *u.typ);
    if (cached == nullptr) cached = &s.lastUniforms_[*u.name];
    cached->assign(u.value.begin(), u.value.end());
  }

  // Slots with the same texture share a unit. With textures 7, 9 and 7 in slots 0 to 2, units 0
  // and 1 are bound, and T2 is set to 0 like T0.
  int unit = 0;
  activatedTextures_.clear();
  for (int i = 0; i < ShaderImageNum; i++) {
    const TextureVariable& t = textures[static_cast<size_t>(i)];
    if (!t.valid) continue;
    const std::string& sampler = TextureVariableName(i);
    bool bound = false;
    for (const ActivatedTexture& a : activatedTextures_) {
      if (a.textureNative != t.native) continue;
      context_.UniformInt(program, sampler, a.index);
      bound = true;
      break;
    }
    if (bound) continue;
    activatedTextures_.push_back({t.native, unit});
    context_.UniformInt(program, sampler, unit);
    if (s.lastActiveTexture_ != unit) {
      gl.ActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
      s.lastActiveTexture_ = unit;
      // Bindings belong to a unit, so the texture remembered for the previous unit could make
      // BindTexture skip a bind needed here.
      context_.ForgetLastTexture();
    }
    context_.BindTexture(t.native);
    unit++;
  }
  activatedTextures_.clear();
  return {};
}

}  // namespace veskel::graphicsdriver::opengl
