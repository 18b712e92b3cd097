// The OpenGL graphics driver: the driver contract over desktop OpenGL 2.1
// with framebuffer objects (the EXT extension).
//
// Images are RGBA textures whose sides are the next power of two (at least
// 16), each with a framebuffer object made at its first use as a draw
// destination or read-back and a stencil renderbuffer made at its first
// even-odd fill; the screen image is the window's default framebuffer.
// Rows grow upwards as in GL (FramebufferYDirection is Upward): image row 0
// is framebuffer row 0, and the final copy onto the window flips.
//
// The window layer creates the OpenGL 2.1 context, keeps it current on the
// main thread, sets the swap interval and swaps buffers; every driver call
// runs on that thread through the command queue.
//
//   opengl::Graphics& g = opengl::CurrentState().Driver;
//   g.SetProcResolver(platform::Window::ProcAddress);  // from the window layer
//   if (auto r = graphicscommand::InitializeGraphicsDriverState(g); !r) return r;
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "veskel/internal/graphicsdriver/graphicsdriver.h"
#include "veskel/internal/graphicsdriver/opengl/context.h"
#include "veskel/internal/graphicsdriver/opengl/program.h"
#include "veskel/internal/graphicsdriver/opengl/zero_fill.h"

namespace veskel::graphicsdriver::opengl {

class Graphics;

class Image final : public graphicsdriver::Image {
 public:
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Releases the framebuffer, texture and stencil at once; the image is
  // destroyed.
  void Dispose() override;
  ImageID ID() const override { return id_; }
  // Never asked: the driver does not need restoring. Fatal.
  bool IsInvalidated() override;
  base::Result<> ReadPixels(std::span<uint8_t> buf) override;
  base::Result<> ReplacePixels(std::span<const ReplacePixelsArgs> args) override;

  bool IsScreen() const { return screen_; }
  // The destination and source size a draw uses: the texture's size, or
  // the screen's exact size.
  int FramebufferWidth() const { return framebufferWidth_; }
  int FramebufferHeight() const { return framebufferHeight_; }
  TextureNative Texture() const { return texture_; }
  RenderbufferNative Stencil() const { return stencil_; }

 private:
  friend class Graphics;

  Image(ImageID id, Graphics& graphics, TextureNative texture, int width, int height, int framebufferWidth,
        int framebufferHeight, bool screen);

  base::Result<> EnsureFramebuffer();
  base::Result<> SetViewport();
  base::Result<> EnsureStencilBuffer();

  ImageID id_;
  Graphics& graphics_;
  TextureNative texture_;
  RenderbufferNative stencil_ = 0;
  std::unique_ptr<Framebuffer> framebuffer_;
  int width_;
  int height_;
  int framebufferWidth_;
  int framebufferHeight_;
  bool screen_;
};

// A custom shader: the GLSL of the shader compiler's program, linked with
// the attribute names of the vertex layout.
class Shader final : public graphicsdriver::Shader {
 public:
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  // Deletes the program at once; the shader is destroyed.
  void Dispose() override;
  ShaderID ID() const override { return id_; }

  const shaderir::Program& IR() const { return *ir_; }
  ProgramNative GLProgram() const { return p_; }

 private:
  friend class Graphics;

  Shader(ShaderID id, Graphics& graphics, std::shared_ptr<const shaderir::Program> ir);
  base::Result<> Compile();

  ShaderID id_;
  Graphics& graphics_;
  std::shared_ptr<const shaderir::Program> ir_;
  ProgramNative p_ = zeroProgram;
};

class Graphics final : public graphicsdriver::Graphics, public RunDrawer, public Resetter {
 public:
  // The GLSL back end: the vertex and the fragment source of a program,
  // naming uniform i "U<i>", texture i "T<i>" and vertex input i "A<i>".
  using GLSLCompiler = std::function<std::pair<std::string, std::string>(const shaderir::Program&)>;

  Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  ~Graphics() override;

  // Sets how entry points are looked up in the window's context; without
  // one, Initialize fails.
  void SetProcResolver(ProcResolver resolve) { context_.SetProcResolver(resolve); }
  // Sets the back end NewShader translates programs with (by default the
  // GLSL back end's desktop dialect); without one, NewShader fails.
  void SetGLSLCompiler(GLSLCompiler compiler) { glslCompiler_ = std::move(compiler); }

  base::Result<> Begin() override;
  base::Result<> DrawTriangles(ImageID dstID, const Bindings& bindings, const DrawState& state, const ColorM& colorM,
                               int indexLen, int indexOffset) override;
  // One glDrawElements for the whole run: where the programs read the
  // source region (clamping, repeating), each draw's vertices carry its
  // own region in whole texels as vertex input A3; otherwise the region is
  // not read at all. A draw whose vertices an earlier draw of the run also
  // indexes starts a second call; one whose region is off the texel grid
  // is drawn alone with the region as a uniform.
  base::Result<> DrawTrianglesRun(ImageID dstID, const Bindings& bindings, const DrawState& state,
                                  const ColorM& colorM, std::span<const RunDraw> draws, int indexOffset) override;
  base::Result<> End(bool present) override;
  YDirection FramebufferYDirection() override { return YDirection::Upward; }
  base::Result<> Initialize() override;
  int MaxImageSize() override;
  bool NeedsClearingScreen() override { return true; }
  bool NeedsRedrawAfterResize() override { return false; }
  bool NeedsRestoring() override { return false; }
  bool NeedsWindowContext() override { return true; }
  base::Result<graphicsdriver::Image*> NewImage(int width, int height) override;
  base::Result<graphicsdriver::Image*> NewScreenFramebufferImage(int width, int height) override;
  base::Result<graphicsdriver::Shader*> NewShader(std::shared_ptr<const shaderir::Program> program) override;
  void SetFullscreen(bool) override {}
  void SetTransparent(bool) override {}
  base::Result<> SetVertices(std::span<const float> vertices, std::span<const uint16_t> indices) override;
  void SetVsyncEnabled(bool) override {}
  // Does what Initialize does.
  base::Result<> Reset() override;

  Context& GLContext() { return context_; }
  // The built-in program of a key, linked at its first use.
  base::Result<ProgramNative> BuiltinProgram(const ProgramKey& key) { return state_.Program(context_, key); }
  // A live image or shader by ID; null when there is none.
  Image* ImageByID(ImageID id) const;
  Shader* ShaderByID(ShaderID id) const;

 private:
  friend class Image;
  friend class Shader;

  void CheckSize(int width, int height);
  void AddImage(std::unique_ptr<Image> image);
  Image& ImageOf(ImageID id) const;
  // Makes the program current, uploads the uniforms whose values changed
  // and binds the valid texture slots to units.
  base::Result<> UseProgram(ProgramNative program, std::span<const UniformVariable> uniforms,
                            const std::array<TextureVariable, ShaderImageNum>& textures);
  // "U<i>" and "T<i>", each made once per index.
  const std::string& UniformVariableName(int i);
  const std::string& TextureVariableName(int i);
  // Binds the destination and sets the scissor box of the draw's region.
  base::Result<ScissorRect> BindDestination(Image& dst, const Region& dstRegion);
  // Fills uniformVars_ for a built-in or a custom draw; without a region
  // (a run's program takes it from its vertices) source_region is left out.
  void BuiltinUniforms(const Image& dst, const Image& src, const ColorM& colorM, Filter filter,
                       const Region* srcRegion);
  // The built-in draw of the source region's run program over
  // indices[indexOffset, + indexLen); the regions are in the region buffer.
  base::Result<> DrawBuiltin(Image& dst, const Image& src, const DrawState& state, const ColorM& colorM,
                             bool regionPerVertex, int indexLen, int indexOffset);
  // Uploads the source regions of vertices [first, last] to the region
  // buffer.
  void UploadRegions(int first, int last);
  void CustomUniforms(const Shader& shader, const Image& dst, const Bindings& bindings, const DrawState& state);

  OpenGLState state_;
  Context context_;
  ImageID nextImageID_ = 0;
  std::unordered_map<ImageID, std::unique_ptr<Image>> images_;
  ShaderID nextShaderID_ = 0;
  std::unordered_map<ShaderID, std::unique_ptr<Shader>> shaders_;
  // A draw happened since the last texture upload.
  bool drawCalled_ = false;
  // The lists of the last SetVertices, until End: the command queue keeps
  // them unchanged until the batch's draws have run. Read to find draws
  // that are a clear.
  std::span<const float> vertices_;
  std::span<const uint16_t> indices_;
  // The source region of each vertex of the batch that a run drew, in
  // texels of its source (4 floats a vertex), kept for the next batches.
  std::vector<float> regions_;
  std::unordered_map<int, std::string> uniformVariableNameCache_;
  std::unordered_map<int, std::string> textureVariableNameCache_;
  std::vector<UniformVariable> uniformVars_;
  std::vector<ActivatedTexture> activatedTextures_;
  GLSLCompiler glslCompiler_;

  // Storage of the uniform values the driver computes for one draw: the
  // built-in program's, or the preserved uniforms of a custom shader.
  struct UniformValues {
    std::array<float, 2> viewportSize{};
    std::array<float, 4> sourceRegion{};
    std::array<float, 16> colorMatrixBody{};
    std::array<float, 4> colorMatrixTranslation{};
    std::array<float, 2> sourceSize{};
    std::array<float, 1> scale{};
    std::array<float, 2 * ShaderImageNum> sourceSizes{};
    std::array<float, 2> dstRegionOrigin{};
    std::array<float, 2> dstRegionSize{};
    std::array<float, 2 * (ShaderImageNum - 1)> offsets{};
    std::array<float, 2> srcRegionOrigin{};
    std::array<float, 2> srcRegionSize{};
    std::array<float, 16> projection{};
  } values_;
};

// The package's process-wide state: the driver. The package reaches it
// through CurrentState() only; a test makes a fresh one (CreateState,
// SetCurrentState, DestroyState; see base/current.h).
struct State {
  Graphics Driver;
};
// The process default, made on first need, or the state made current.
State& CurrentState();
State* CreateState();
// Ends a state made by CreateState; the process default becomes current
// again when it was current.
void DestroyState(State* state);
// Makes state current; null makes the process default current again.
void SetCurrentState(State* state);

}  // namespace veskel::graphicsdriver::opengl
