// The driver's one way into OpenGL: a Context wraps every GL call, creates
// and deletes the GL objects, remembers the bindings and the blend state it
// set last so that it skips calls that would change nothing, caches uniform
// locations per program and turns GL failures into errors.
//
// The context owns no window: the window layer creates the GL context,
// makes it current on the main thread and swaps buffers. Every method runs
// on that thread; there are no locks.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>

#include "base/error.h"
#include "veskel/internal/graphicsdriver/graphicsdriver.h"
#include "veskel/internal/graphicsdriver/opengl/functions.h"

namespace veskel::shaderir {
struct Type;
}

namespace veskel::graphicsdriver::opengl {

// GL object names.
using TextureNative = GLuint;
using RenderbufferNative = GLuint;
using FramebufferNative = GLuint;
using ProgramNative = GLuint;
using BufferNative = GLuint;
using ShaderNative = GLuint;
using UniformLocation = GLint;
// A program name used as a cache key.
using ProgramID = GLuint;

inline constexpr TextureNative invalidTexture = 0;
// 0 names the window's default framebuffer, so "none" is all bits set.
inline constexpr FramebufferNative invalidFramebuffer = 0xFFFFFFFFu;
inline constexpr UniformLocation invalidUniform = -1;
inline constexpr ProgramNative zeroProgram = 0;
inline constexpr BufferNative zeroBuffer = 0;

// A framebuffer object and the size of its colour attachment, or the
// window's default framebuffer with the screen's size.
struct Framebuffer {
  FramebufferNative Native = invalidFramebuffer;
  int64_t Width = 0;
  int64_t Height = 0;
};

// Uniform locations per program and name. A location of -1 (no such
// uniform, or optimised away) is cached like any other, so each name costs
// one glGetUniformLocation for the program's life.
class LocationCache {
 public:
  UniformLocation GetUniformLocation(const Functions& gl, ProgramNative p, const std::string& name);
  void DeleteProgram(ProgramNative p) { uniformLocationCache_.erase(p); }

 private:
  std::unordered_map<ProgramID, std::unordered_map<std::string, UniformLocation>> uniformLocationCache_;
};

class Context {
 public:
  // `resolve` looks the entry points up at the first reset; without one
  // (until SetProcResolver) the reset fails.
  explicit Context(ProcResolver resolve = nullptr) : resolve_(resolve) {}
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // At driver initialisation and reset: loads the entry points (first time
  // only), forgets every cached binding and uniform location, enables the
  // scissor test for good, enables blending, sets source-over blending and
  // takes the current framebuffer as the screen's.
  base::Result<> Reset();
  void SetProcResolver(ProcResolver resolve) { resolve_ = resolve; }

  void BindTexture(TextureNative t);
  void BindRenderbuffer(RenderbufferNative r);
  void BindFramebuffer(FramebufferNative f);
  // Binds the framebuffer and sets the viewport to its size.
  void SetViewport(const Framebuffer& fb);
  int64_t GetMaxTextureSize();
  // Sets the mode's blend factors; the copy mode turns blending off (its
  // factors write the source unchanged) and every other mode on.
  void BlendFunc(CompositeMode mode);
  void Scissor(int32_t x, int32_t y, int32_t width, int32_t height);

  // The active texture unit changed: the texture bound there is unknown.
  void ForgetLastTexture() { lastTexture_ = invalidTexture; }

  base::Result<TextureNative> NewTexture(int32_t width, int32_t height);
  // width x height RGBA bytes of the framebuffer into buf, from its row 0
  // upwards.
  void FramebufferPixels(std::span<uint8_t> buf, const Framebuffer& fb, int32_t width, int32_t height);
  void DeleteTexture(TextureNative t);
  base::Result<RenderbufferNative> NewRenderbuffer(int32_t width, int32_t height);
  void DeleteRenderbuffer(RenderbufferNative r);
  base::Result<FramebufferNative> NewFramebuffer(TextureNative texture);
  base::Result<> BindStencilBuffer(FramebufferNative f, RenderbufferNative r);
  void DeleteFramebuffer(FramebufferNative f);

  // kind is GL_VERTEX_SHADER or GL_FRAGMENT_SHADER.
  base::Result<ShaderNative> NewShader(GLenum kind, const std::string& source);
  void DeleteShader(ShaderNative s);
  // Links the shaders, binding attribute i to location i. The caller
  // deletes the shader objects.
  base::Result<ProgramNative> NewProgram(std::span<const ShaderNative> shaders,
                                         std::span<const std::string> attributes);
  void DeleteProgram(ProgramNative p);

  // Both return false and upload nothing when the program lacks the name.
  bool UniformInt(ProgramNative p, const std::string& name, int v);
  // Uploads by the uniform's type (fatal for a non-float type); the length
  // of `values` is the caller's to check.
  bool UniformFloats(ProgramNative p, const std::string& name, std::span<const float> values,
                     const shaderir::Type& type);

  void VertexAttribPointer(GLuint index, GLint size, GLsizei stride, intptr_t offset);
  // A dynamic buffer of `size` bytes with no data; it stays bound.
  BufferNative NewArrayBuffer(int64_t size);
  BufferNative NewElementArrayBuffer(int64_t size);
  // Replaces the bound buffer's storage by one holding just these values:
  // a write never waits for draws still reading the old contents, and the
  // driver allocates (and, on llvmpipe, clears) only the bytes in use, not
  // the buffer's full batch size.
  void ArrayBufferData(std::span<const float> floats);
  void ElementArrayBufferData(std::span<const uint16_t> indices);
  void TexSubImage2D(TextureNative t, std::span<const ReplacePixelsArgs> args);

  // Sets every pixel inside the scissor rectangle of the bound framebuffer
  // to transparent black.
  void ClearToTransparent();

  // The stencil pass of an even-odd fill: each triangle drawn inverts the
  // stencil, colour writes are off. The caller has enabled the stencil test.
  void BeginStencilWithEvenOddRule();
  // The cover pass: colour where the stencil is not 0.
  void EndStencilWithEvenOddRule();

  FramebufferNative ScreenFramebuffer() const { return screenFramebuffer_; }
  // The entry points; tests put counting functions in front of them.
  Functions& MutableGL() { return gl_; }
  const Functions& GL() const { return gl_; }

 private:
  ProcResolver resolve_;
  Functions gl_;
  std::unique_ptr<LocationCache> locationCache_ = std::make_unique<LocationCache>();
  FramebufferNative screenFramebuffer_ = 0;
  FramebufferNative lastFramebuffer_ = invalidFramebuffer;
  TextureNative lastTexture_ = invalidTexture;
  RenderbufferNative lastRenderbuffer_ = 0;
  int64_t lastViewportWidth_ = 0;
  int64_t lastViewportHeight_ = 0;
  CompositeMode lastCompositeMode_ = CompositeModeUnknown;
  bool blendEnabled_ = false;
  int64_t maxTextureSize_ = 0;
  std::once_flag maxTextureSizeOnce_;
  // Whether the entry points have been loaded.
  bool init_ = false;
};

// The GL blend factor of a driver factor; fatal for any other value.
GLenum convertOperation(Operation op);

}  // namespace veskel::graphicsdriver::opengl
