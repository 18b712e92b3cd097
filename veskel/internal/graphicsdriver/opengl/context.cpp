/*
 * Issues the driver's GL calls and keeps a shadow of the state they leave behind: bound objects,
 * viewport size, composite mode and the blend switch. Reset has to come first, as it loads the
 * entry points the other methods call through and brings GL and the shadow into step. The bind
 * methods and BlendFunc return early when the shadow already matches, so code that changes such
 * state by another route must update or forget the shadow. Creating a texture, buffer,
 * renderbuffer or framebuffer leaves it bound; deleting a shadowed object drops it from the
 * shadow, since GL may hand out its name again.
 */
#include "veskel/internal/graphicsdriver/opengl/context.h"

#include <vector>

#include "base/fatal.h"
#include "veskel/internal/shaderir/program.h"

namespace veskel::graphicsdriver::opengl {

GLenum convertOperation(Operation op) {
  switch (op) {
    case Operation::Zero:
      return GL_ZERO;
    case Operation::One:
      return GL_ONE;
    case Operation::SrcAlpha:
      return GL_SRC_ALPHA;
    case Operation::DstAlpha:
      return GL_DST_ALPHA;
    case Operation::OneMinusSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
    case Operation::OneMinusDstAlpha:
      return GL_ONE_MINUS_DST_ALPHA;
    case Operation::DstColor:
      return GL_DST_COLOR;
  }
  // No return follows, so this relies on Fatalf not coming back.
  base::Fatalf("opengl: invalid operation %d at convertOperation", static_cast<int>(op));
}

UniformLocation LocationCache::GetUniformLocation(const Functions& gl, ProgramNative p, const std::string& name) {
  // Indexing adds an empty map the first time a program is seen. The entry must go when the
  // program is deleted, or a later program given the same name would read the old one's locations.
  std::unordered_map<std::string, UniformLocation>& locations = uniformLocationCache_[p];
  if (auto it = locations.find(name); it != locations.end()) return it->second;
  const UniformLocation location = gl.GetUniformLocation(p, name.c_str());
  locations.emplace(name, location);
  return location;
}

base::Result<> Context::Reset() {
  // init_ is set only after a successful load, so a Reset that failed here tries the load again
  // next time.
  if (!init_) {
    if (resolve_ == nullptr) return base::Fail("opengl: no resolver of GL entry points was set");
    if (base::Result<> loaded = LoadFunctions(gl_, resolve_); !loaded) {
      return base::Fail("opengl: initializing error %w", loaded.error());
    }
    init_ = true;
  }
  locationCache_ = std::make_unique<LocationCache>();
  lastFramebuffer_ = invalidFramebuffer;
  lastTexture_ = invalidTexture;
  lastViewportWidth_ = 0;
  lastViewportHeight_ = 0;
  // With the mode unknown, the BlendFunc call below cannot return early and its factors do reach
  // GL.
  lastCompositeMode_ = CompositeModeUnknown;
  gl_.Enable(GL_BLEND);
  // Set together with the Enable above: BlendFunc trusts this flag when it decides whether to
  // switch blending.
  blendEnabled_ = true;
  gl_.Enable(GL_SCISSOR_TEST);
  BlendFunc(CompositeModeSourceOver);
  // Whatever framebuffer is bound at this moment counts as the screen from here on, so the
  // window's own must be bound when Reset is called. Its name is asked for, not assumed to be 0.
  GLint binding = 0;
  gl_.GetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
  screenFramebuffer_ = static_cast<FramebufferNative>(binding);
  return {};
}

void Context::BindTexture(TextureNative t) {
  if (t == lastTexture_) return;
  gl_.BindTexture(GL_TEXTURE_2D, t);
  lastTexture_ = t;
}

void Context::BindRenderbuffer(RenderbufferNative r) {
  if (r == lastRenderbuffer_) return;
  gl_.BindRenderbufferEXT(GL_RENDERBUFFER, r);
  lastRenderbuffer_ = r;
}

void Context::BindFramebuffer(FramebufferNative f) {
  if (f == lastFramebuffer_) return;
  gl_.BindFramebufferEXT(GL_FRAMEBUFFER, f);
  lastFramebuffer_ = f;
}

void Context::SetViewport(const Framebuffer& fb) {
  BindFramebuffer(fb.Native);
  // The viewport belongs to the GL context, not to a framebuffer, so going from one 512 x 512
  // target to another needs the bind above but no new viewport.
  if (lastViewportWidth_ == fb.Width && lastViewportHeight_ == fb.Height) return;
  gl_.Viewport(0, 0, static_cast<GLsizei>(fb.Width), static_cast<GLsizei>(fb.Height));
  lastViewportWidth_ = fb.Width;
  lastViewportHeight_ = fb.Height;
  // The window's framebuffer may change size behind the driver's back, so
  // its viewport is set again at its next use.
  if (fb.Native == screenFramebuffer_) {
    // A size of 0 x 0 matches no real target, so the next SetViewport sends the viewport whichever
    // framebuffer it is given.
    lastViewportWidth_ = 0;
    lastViewportHeight_ = 0;
  }
}

int64_t Context::GetMaxTextureSize() {
  // The limit is asked for once and kept across resets. The entry points must be loaded by then,
  // as the first answer is the one that stays.
  std::call_once(maxTextureSizeOnce_, [this] {
    GLint size = 0;
    gl_.GetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    maxTextureSize_ = size;
  });
  return maxTextureSize_;
}

void Context::BlendFunc(CompositeMode mode) {
  if (mode == lastCompositeMode_) return;
  lastCompositeMode_ = mode;
  const auto [src, dst] = Operations(mode);
  // A copy's factors (one, zero) write the source as it is: with blending
  // off the same bytes land, and the renderer neither reads the
  // destination nor blends (on llvmpipe, a dearer pixel in every copy).
  const bool blend = src != Operation::One || dst != Operation::Zero;
  // Going from source-over to copy gives factors (one, zero) and disables blending; the next mode
  // with other factors enables it again. Factors of (zero, zero) keep blending on, because there
  // the source must not land.
  if (blend != blendEnabled_) {
    if (blend) {
      gl_.Enable(GL_BLEND);
    } else {
      gl_.Disable(GL_BLEND);
    }
    blendEnabled_ = blend;
  }
  // Sent even with blending off, so that GL's factors agree with lastCompositeMode_.
  gl_.BlendFunc(convertOperation(src), convertOperation(dst));
}

void Context::Scissor(int32_t x, int32_t y, int32_t width, int32_t height) { gl_.Scissor(x, y, width, height); }

base::Result<TextureNative> Context::NewTexture(int32_t width, int32_t height) {
  TextureNative t = 0;
  gl_.GenTextures(1, &t);
  if (t == 0) return base::Fail("opengl: creating texture failed");
  BindTexture(t);
  // Linear filtering and the address modes are done in the fragment
  // shaders, so GL samples every texture nearest and clamped.
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Rows of 4-byte pixels are always a multiple of 4 long (3 pixels make 12 bytes), so tightly
  // packed data needs no padding, here or in TexSubImage2D.
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // A null pointer reserves storage without filling it: the texels are undefined until they are
  // uploaded, cleared or drawn.
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  return t;
}

// buf must hold width * height * 4 bytes, 1024 for a 16 x 16 read; nothing here checks it. The
// read waits for earlier draws to that framebuffer and leaves it bound.
void Context::FramebufferPixels(std::span<uint8_t> buf, const Framebuffer& fb, int32_t width, int32_t height) {
  gl_.Flush();
  BindFramebuffer(fb.Native);
  gl_.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, buf.data());
}

void Context::DeleteTexture(TextureNative t) {
  if (!gl_.IsTexture(t)) return;
  // GL unbinds a deleted texture and may reuse its name. If the shadow kept it, BindTexture would
  // skip the bind for a new texture with that name.
  if (lastTexture_ == t) lastTexture_ = invalidTexture;
  gl_.DeleteTextures(1, &t);
}

base::Result<RenderbufferNative> Context::NewRenderbuffer(int32_t width, int32_t height) {
  RenderbufferNative r = 0;
  gl_.GenRenderbuffersEXT(1, &r);
  if (r == 0) return base::Fail("opengl: creating renderbuffer failed");
  BindRenderbuffer(r);
  // The format packs depth and stencil together; BindStencilBuffer attaches it at the stencil
  // point alone.
  gl_.RenderbufferStorageEXT(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  return r;
}

void Context::DeleteRenderbuffer(RenderbufferNative r) {
  if (!gl_.IsRenderbufferEXT(r)) return;
  if (lastRenderbuffer_ == r) lastRenderbuffer_ = 0;
  gl_.DeleteRenderbuffersEXT(1, &r);
}

base::Result<FramebufferNative> Context::NewFramebuffer(TextureNative texture) {
  FramebufferNative f = 0;
  gl_.GenFramebuffersEXT(1, &f);
  if (f == 0) return base::Fail("opengl: creating framebuffer failed");
  BindFramebuffer(f);
  gl_.FramebufferTexture2DEXT(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  const GLenum s = gl_.CheckFramebufferStatusEXT(GL_FRAMEBUFFER);
  if (s == GL_FRAMEBUFFER_COMPLETE) return f;
  // A status of 0 means the check itself failed and says nothing about the attachments, so the
  // reason is taken from glGetError below.
  if (s != 0) return base::Fail("opengl: creating framebuffer failed: %v", s);
  if (const GLenum e = gl_.GetError(); e != GL_NO_ERROR) {
    return base::Fail("opengl: creating framebuffer failed: (glGetError) %d", e);
  }
  return base::Fail("opengl: creating framebuffer failed: unknown error");
}

base::Result<> Context::BindStencilBuffer(FramebufferNative f, RenderbufferNative r) {
  BindFramebuffer(f);
  gl_.FramebufferRenderbufferEXT(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, r);
  if (const GLenum s = gl_.CheckFramebufferStatusEXT(GL_FRAMEBUFFER); s != GL_FRAMEBUFFER_COMPLETE) {
    return base::Fail("opengl: glFramebufferRenderbuffer failed: %d", s);
  }
  return {};
}

void Context::DeleteFramebuffer(FramebufferNative f) {
  if (!gl_.IsFramebufferEXT(f)) return;
  // GL falls back to the default framebuffer: nothing bound is known.
  if (lastFramebuffer_ == f) {
    lastFramebuffer_ = invalidFramebuffer;
    lastViewportWidth_ = 0;
    lastViewportHeight_ = 0;
  }
  gl_.DeleteFramebuffersEXT(1, &f);
}

namespace {

// An info log of exactly the length GL reports (empty when it is 0).
template <class GetIV, class GetLog>
std::string infoLog(GLuint object, GetIV getiv, GetLog getLog) {
  GLint length = 0;
  getiv(object, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0) return {};
  std::vector<GLchar> log(static_cast<size_t>(length));
  getLog(object, length, nullptr, log.data());
  return std::string(log.data(), log.size());
}

}  // namespace

base::Result<ShaderNative> Context::NewShader(GLenum kind, const std::string& source) {
  const ShaderNative s = gl_.CreateShader(kind);
  if (s == 0) return base::Fail("opengl: glCreateShader failed: shader type: %d", kind);
  const GLchar* text = source.c_str();
  // Null lengths tell GL that the text ends at its terminating zero, which c_str provides.
  gl_.ShaderSource(s, 1, &text, nullptr);
  gl_.CompileShader(s);
  GLint compiled = GL_FALSE;
  gl_.GetShaderiv(s, GL_COMPILE_STATUS, &compiled);
  if (compiled == GL_FALSE) {
    // The log belongs to the shader object, so it is copied out before the delete.
    std::string log = infoLog(s, gl_.GetShaderiv, gl_.GetShaderInfoLog);
    gl_.DeleteShader(s);
    return base::Fail("opengl: shader compile failed: %s", log);
  }
  return s;
}

void Context::DeleteShader(ShaderNative s) { gl_.DeleteShader(s); }

base::Result<ProgramNative> Context::NewProgram(std::span<const ShaderNative> shaders,
                                                std::span<const std::string> attributes) {
  const ProgramNative p = gl_.CreateProgram();
  if (p == 0) return base::Fail("opengl: glCreateProgram failed");
  for (ShaderNative s : shaders) gl_.AttachShader(p, s);
  // Locations take effect at the next link, so they are bound before LinkProgram. The order of the
  // names is the contract with VertexAttribPointer: the third name gets index 2.
  for (size_t i = 0; i < attributes.size(); i++) {
    gl_.BindAttribLocation(p, static_cast<GLuint>(i), attributes[i].c_str());
  }
  gl_.LinkProgram(p);
  GLint linked = GL_FALSE;
  gl_.GetProgramiv(p, GL_LINK_STATUS, &linked);
  if (linked == GL_FALSE) {
    std::string log = infoLog(p, gl_.GetProgramiv, gl_.GetProgramInfoLog);
    gl_.DeleteProgram(p);
    return base::Fail("opengl: program error: %s", log);
  }
  return p;
}

void Context::DeleteProgram(ProgramNative p) {
  // Done before the IsProgram test, so the cached locations go even when GL no longer knows the
  // name.
  locationCache_->DeleteProgram(p);
  if (!gl_.IsProgram(p)) return;
  gl_.DeleteProgram(p);
}

// p serves to find the location, while glUniform writes to the program in use, so the caller must
// have made p current. UniformFloats has the same need.
bool Context::UniformInt(ProgramNative p, const std::string& name, int v) {
  const UniformLocation l = locationCache_->GetUniformLocation(gl_, p, name);
  if (l == invalidUniform) return false;
  gl_.Uniform1i(l, v);
  return true;
}

bool Context::UniformFloats(ProgramNative p, const std::string& name, std::span<const float> values,
                            const shaderir::Type& type) {
  const UniformLocation l = locationCache_->GetUniformLocation(gl_, p, name);
  if (l == invalidUniform) return false;

  shaderir::BasicType base = type.Main;
  GLsizei count = 1;
  // An array is uploaded as its element type with a count: an array of 8 Vec4 becomes Uniform4fv
  // with count 8 and reads 32 floats from `values`. An array without an element type stays Array
  // and ends in the fatal default.
  if (base == shaderir::BasicType::Array && !type.Sub.empty()) {
    base = type.Sub[0].Main;
    count = type.Length;
  }
  switch (base) {
    case shaderir::BasicType::Float:
      gl_.Uniform1fv(l, count, values.data());
      break;
    case shaderir::BasicType::Vec2:
      gl_.Uniform2fv(l, count, values.data());
      break;
    case shaderir::BasicType::Vec3:
      gl_.Uniform3fv(l, count, values.data());
      break;
    case shaderir::BasicType::Vec4:
      gl_.Uniform4fv(l, count, values.data());
      break;
    case shaderir::BasicType::Mat2:
      // GL_FALSE means no transposing: the values are taken column by column, as for the larger
      // matrices below.
      gl_.UniformMatrix2fv(l, count, GL_FALSE, values.data());
      break;
    case shaderir::BasicType::Mat3:
      gl_.UniformMatrix3fv(l, count, GL_FALSE, values.data());
      break;
    case shaderir::BasicType::Mat4:
      gl_.UniformMatrix4fv(l, count, GL_FALSE, values.data());
      break;
    default:
      base::Fatalf("opengl: unexpected type: %s", type.String());
  }
  return true;
}

void Context::VertexAttribPointer(GLuint index, GLint size, GLsizei stride, intptr_t offset) {
  // With an array buffer bound, GL takes the pointer as a byte offset into it. For vertices of 8
  // floats the stride is 32, and an attribute after the first two floats starts at offset 8. The
  // attribute remembers the buffer bound now, so that bind comes first.
  gl_.VertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
}

BufferNative Context::NewArrayBuffer(int64_t size) {
  BufferNative b = 0;
  gl_.GenBuffers(1, &b);
  gl_.BindBuffer(GL_ARRAY_BUFFER, b);
  gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), nullptr, GL_DYNAMIC_DRAW);
  return b;
}

BufferNative Context::NewElementArrayBuffer(int64_t size) {
  BufferNative b = 0;
  gl_.GenBuffers(1, &b);
  gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, b);
  gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), nullptr, GL_DYNAMIC_DRAW);
  return b;
}

void Context::ArrayBufferData(std::span<const float> floats) {
  // Writes to whichever array buffer is bound. The buffer keeps its name, so attribute pointers
  // set on it earlier stay valid.
  gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(floats.size_bytes()), floats.data(), GL_STREAM_DRAW);
}

void Context::ElementArrayBufferData(std::span<const uint16_t> indices) {
  gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size_bytes()), indices.data(),
                 GL_STREAM_DRAW);
}

void Context::TexSubImage2D(TextureNative t, std::span<const ReplacePixelsArgs> args) {
  BindTexture(t);
  for (const ReplacePixelsArgs& a : args) {
    // Rows are read tightly packed, so Pixels must hold Width * Height * 4 bytes for its
    // rectangle.
    gl_.TexSubImage2D(GL_TEXTURE_2D, 0, a.X, a.Y, a.Width, a.Height, GL_RGBA, GL_UNSIGNED_BYTE, a.Pixels.data());
  }
}

void Context::ClearToTransparent() {
  gl_.ClearColor(0, 0, 0, 0);
  // glClear obeys the colour mask as well as the scissor, so this has no effect between
  // BeginStencilWithEvenOddRule and EndStencilWithEvenOddRule.
  gl_.Clear(GL_COLOR_BUFFER_BIT);
}

void Context::BeginStencilWithEvenOddRule() {
  // Starts the count from 0 inside the scissor rectangle, wiping what an earlier fill left there.
  gl_.Clear(GL_STENCIL_BUFFER_BIT);
  gl_.StencilFunc(GL_ALWAYS, 0, 0xFF);
  // Each triangle over a pixel flips all its stencil bits: two give 0, 0xFF, 0 and leave it
  // outside the fill, a third gives 0xFF and puts it inside.
  gl_.StencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
  gl_.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
}

void Context::EndStencilWithEvenOddRule() {
  gl_.StencilFunc(GL_NOTEQUAL, 0, 0xFF);
  gl_.StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  // Colour writes stay off until this call, so each Begin needs its End before anything is to
  // show. The stencil is kept as it is; the next Begin clears it.
  gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace veskel::graphicsdriver::opengl
