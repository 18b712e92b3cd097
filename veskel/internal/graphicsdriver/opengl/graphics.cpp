/*
 * Carries out the command queue's draws with OpenGL and owns the images and shaders, which draws
 * refer to by id. SetVertices uploads a batch and keeps views of it, which the draws after it scan
 * to find cheaper ways of drawing. A draw binds its destination, picks a program, gathers uniforms
 * in a list shared by all draws, hands list and textures to UseProgram and issues the indexed
 * draw. The list points into shared value storage, so it is filled, used and emptied within one
 * draw. End flushes GL and lets go of the batch.
 */
#include "veskel/internal/graphicsdriver/opengl/graphics.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/current.h"
#include "base/fatal.h"
#include "veskel/internal/graphicsdriver/opengl/heap.h"
#include "veskel/internal/graphicsdriver/opengl/vertex_colors.h"
#include "veskel/internal/shaderir/glsl/glsl.h"
#include "veskel/internal/shaderir/program.h"

namespace veskel::graphicsdriver::opengl {
namespace {

// The uniform list is given the addresses of these types and of the names below, so they must
// outlive every draw.
const shaderir::Type kFloatType{shaderir::BasicType::Float, {}, 0};
const shaderir::Type kVec2Type{shaderir::BasicType::Vec2, {}, 0};
const shaderir::Type kVec4Type{shaderir::BasicType::Vec4, {}, 0};
const shaderir::Type kMat4Type{shaderir::BasicType::Mat4, {}, 0};

// The built-in programs' uniforms (see shaders.cpp).
const std::string kViewportSize = "viewport_size";
const std::string kSourceRegion = "source_region";
const std::string kColorMatrixBody = "color_matrix_body";
const std::string kColorMatrixTranslation = "color_matrix_translation";
const std::string kSourceSize = "source_size";
const std::string kScale = "scale";

// Column-major: destination pixel (x, y) to clip (2x / w - 1, 2y / h - 1).
void projectionMatrix(std::array<float, 16>& m, float w, float h) {
  // Elements 0 and 5 scale, 12 and 13 shift by -1. With w = 200, x = 50 becomes 50 * 2 / 200 - 1 =
  // -0.5, and x = 200 becomes 1. Neither size may be 0.
  m = {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
}

// The GLSL back end's desktop dialect: GLSL 1.10, which every OpenGL 2.1
// context takes.
std::pair<std::string, std::string> DesktopGLSL(const shaderir::Program& program) {
  shaderir::glsl::Output out = shaderir::glsl::Compile(program, shaderir::glsl::GLSLVersion::GLSLVersionDefault);
  return {std::move(out.Vertex), std::move(out.Fragment)};
}

}  // namespace

Graphics::Graphics() : glslCompiler_(DesktopGLSL) {
  // Room for the preserved uniforms and eight of the shader's own before the list has to grow;
  // clearing it after a draw keeps the memory.
  uniformVars_.reserve(PreservedUniformVariablesNum + 8);
  activatedTextures_.reserve(ShaderImageNum);
}

Graphics::~Graphics() = default;

namespace {
base::Current<State> current;
}  // namespace

PLAYER_CURRENT_STATE_FUNCTIONS(State, current)

base::Result<> Graphics::Begin() { return {}; }

base::Result<> Graphics::End(bool) {
  context_.GL().Flush();
  // The command queue reuses its lists after the flush.
  vertices_ = {};
  indices_ = {};
  return {};
}

// Differs from Reset only in the heap setting, which does not depend on the GL context and so need
// not be made again when the context state is reset.
base::Result<> Graphics::Initialize() {
  KeepFreedHeapMemory();
  return state_.Reset(context_);
}

base::Result<> Graphics::Reset() { return state_.Reset(context_); }

int Graphics::MaxImageSize() { return static_cast<int>(context_.GetMaxTextureSize()); }

// Sizes from 1 up to the context's texture limit, both included, pass; anything else is fatal, not
// an error for the caller to handle. NewImage checks the internal size, the one its texture gets,
// and not the size asked for.
void Graphics::CheckSize(int width, int height) {
  if (width < 1) base::Fatalf("opengl: width (%d) must be equal or more than %d", width, 1);
  if (height < 1) base::Fatalf("opengl: height (%d) must be equal or more than %d", height, 1);
  const int m = MaxImageSize();
  if (width > m) base::Fatalf("opengl: width (%d) must be less than or equal to %d", width, m);
  if (height > m) base::Fatalf("opengl: height (%d) must be less than or equal to %d", height, m);
}

void Graphics::AddImage(std::unique_ptr<Image> image) {
  // Copied out first, because the message below still needs the id after the image has been handed
  // to the map.
  const ImageID id = image->id_;
  if (!images_.emplace(id, std::move(image)).second) base::Fatalf("opengl: image ID %d was already registered", id);
}

// Gives null for an unknown id, for callers that can deal with that; ImageOf treats the same case
// as fatal. The map keeps ownership of the image in both.
Image* Graphics::ImageByID(ImageID id) const {
  auto it = images_.find(id);
  return it == images_.end() ? nullptr : it->second.get();
}

Shader* Graphics::ShaderByID(ShaderID id) const {
  auto it = shaders_.find(id);
  return it == shaders_.end() ? nullptr : it->second.get();
}

Image& Graphics::ImageOf(ImageID id) const {
  Image* i = ImageByID(id);
  if (i == nullptr) base::Fatalf("opengl: image ID %d is not registered", id);
  return *i;
}

base::Result<graphicsdriver::Image*> Graphics::NewImage(int width, int height) {
  // The id is taken before the texture is made, so a failed NewTexture leaves a gap in the
  // numbers, and the next image does not get the same id.
  const ImageID id = ++nextImageID_;
  const int w = InternalImageSize(width);
  const int h = InternalImageSize(height);
  CheckSize(w, h);
  base::Result<TextureNative> t = context_.NewTexture(w, h);
  if (!t) return std::unexpected(t.error());
  std::unique_ptr<Image> image(new Image(id, *this, *t, width, height, w, h, false));
  Image* result = image.get();
  AddImage(std::move(image));
  return result;
}

base::Result<graphicsdriver::Image*> Graphics::NewScreenFramebufferImage(int width, int height) {
  CheckSize(width, height);
  const ImageID id = ++nextImageID_;
  // The screen image has no texture of its own, and its size is used as given, without the
  // rounding of InternalImageSize.
  std::unique_ptr<Image> image(new Image(id, *this, invalidTexture, width, height, width, height, true));
  Image* result = image.get();
  AddImage(std::move(image));
  return result;
}

base::Result<graphicsdriver::Shader*> Graphics::NewShader(std::shared_ptr<const shaderir::Program> program) {
  const ShaderID id = ++nextShaderID_;
  std::unique_ptr<Shader> s(new Shader(id, *this, std::move(program)));
  // Compiled before it is registered: on failure the shader is destroyed on return and its id
  // finds nothing.
  if (base::Result<> r = s->Compile(); !r) return std::unexpected(r.error());
  Shader* result = s.get();
  if (!shaders_.emplace(id, std::move(s)).second) base::Fatalf("opengl: shader ID %d was already registered", id);
  return result;
}

// The data goes to GL, but the spans are kept as well, since the draws read vertices and indices
// back on the CPU. They are views, not copies: the caller's lists must stay in place and unchanged
// until End drops them or the next call replaces them.
base::Result<> Graphics::SetVertices(std::span<const float> vertices, std::span<const uint16_t> indices) {
  context_.ArrayBufferData(vertices);
  context_.ElementArrayBufferData(indices);
  vertices_ = vertices;
  indices_ = indices;
  return {};
}

// The name is formatted at its first use, 7 giving "U7", and looked up afterwards. The uniform
// list holds the address of the returned string, so the cache must not move its strings when it
// grows.
const std::string& Graphics::UniformVariableName(int i) {
  auto [it, inserted] = uniformVariableNameCache_.try_emplace(i);
  if (inserted) it->second = base::Sprintf("U%d", i);
  return it->second;
}

const std::string& Graphics::TextureVariableName(int i) {
  auto [it, inserted] = textureVariableNameCache_.try_emplace(i);
  if (inserted) it->second = base::Sprintf("T%d", i);
  return it->second;
}

// The list gets views into values_, so nothing may write to those values until UseProgram has run.
// What is pushed has to match the program variant chosen by the caller: a null srcRegion goes with
// the variant that takes the region from the vertices.
void Graphics::BuiltinUniforms(const Image& dst, const Image& src, const ColorM& colorM, Filter filter,
                               const Region* srcRegion) {
  UniformValues& v = values_;
  v.viewportSize = {static_cast<float>(dst.framebufferWidth_), static_cast<float>(dst.framebufferHeight_)};
  uniformVars_.push_back({&kViewportSize, v.viewportSize, &kVec2Type});
  if (srcRegion) {
    // The region goes up as two corners instead of origin and size: X = 0.25 with Width = 0.5
    // gives a right edge of 0.75.
    v.sourceRegion = {srcRegion->X, srcRegion->Y, srcRegion->X + srcRegion->Width, srcRegion->Y + srcRegion->Height};
    uniformVars_.push_back({&kSourceRegion, v.sourceRegion, &kVec4Type});
  }
  if (!colorM.IsIdentity()) {
    colorM.Elements(v.colorMatrixBody, v.colorMatrixTranslation);
    uniformVars_.push_back({&kColorMatrixBody, v.colorMatrixBody, &kMat4Type});
    uniformVars_.push_back({&kColorMatrixTranslation, v.colorMatrixTranslation, &kVec4Type});
  }
  // The source size is left out only for the nearest filter with the region as a uniform. A region
  // carried by the vertices is in texels, so that variant gets the size with every filter.
  if (filter != FilterNearest || srcRegion == nullptr) {
    v.sourceSize = {static_cast<float>(src.framebufferWidth_), static_cast<float>(src.framebufferHeight_)};
    uniformVars_.push_back({&kSourceSize, v.sourceSize, &kVec2Type});
  }
  if (filter == FilterScreen) {
    // Taken from the images' own widths, not those of their framebuffers: a source 320 wide drawn
    // to a destination 640 wide gives 2.
    v.scale = {static_cast<float>(dst.width_) / static_cast<float>(src.width_)};
    uniformVars_.push_back({&kScale, v.scale, &kFloatType});
  }
}

void Graphics::CustomUniforms(const Shader& shader, const Image& dst, const Bindings& bindings,
                              const DrawState& state) {
  const ImageIDs& srcIDs = bindings.Sources;
  const SourceOffsets& offsets = bindings.Offsets;
  const Uniforms uniforms = bindings.Uniforms;
  const Region& dstRegion = state.DstRegion;
  const Region& srcRegion = state.SrcRegion;
  const std::vector<shaderir::Type>& types = shader.IR().Uniforms;
  // A draw may give fewer values than the shader has uniforms: the loop at the end stops at this
  // count, and the remaining uniforms are not uploaded.
  const size_t count = PreservedUniformVariablesNum + uniforms.size();
  // Each value is uploaded by the type at its index: more values than the
  // program has uniforms would read past its list.
  if (count > types.size()) {
    base::Fatalf("opengl: too many uniform values: the shader has %d uniforms but the draw gives %d",
                 static_cast<int>(types.size()), static_cast<int>(count));
  }

  UniformValues& v = values_;
  const auto dw = static_cast<float>(dst.framebufferWidth_);
  const auto dh = static_cast<float>(dst.framebufferHeight_);
  v.viewportSize = {dw, dh};
  for (size_t i = 0; i < srcIDs.size(); i++) {
    // An unused source slot gets the size 0 by 0 and is not looked up, as ImageOf would be fatal
    // for it. The zeros also overwrite what an earlier draw left in the shared values.
    const Image* src = srcIDs[i] == InvalidImageID ? nullptr : &ImageOf(srcIDs[i]);
    v.sourceSizes[2 * i] = src ? static_cast<float>(src->framebufferWidth_) : 0;
    v.sourceSizes[2 * i + 1] = src ? static_cast<float>(src->framebufferHeight_) : 0;
  }
  // The destination region comes in pixels and is divided by the framebuffer size: X = 64 in a
  // framebuffer 256 wide becomes 0.25. The source region further down is passed on as it is.
  v.dstRegionOrigin = {dstRegion.X / dw, dstRegion.Y / dh};
  v.dstRegionSize = {dstRegion.Width / dw, dstRegion.Height / dh};
  for (size_t i = 0; i < offsets.size(); i++) {
    v.offsets[2 * i] = offsets[i][0];
    v.offsets[2 * i + 1] = offsets[i][1];
  }
  v.srcRegionOrigin = {srcRegion.X, srcRegion.Y};
  v.srcRegionSize = {srcRegion.Width, srcRegion.Height};
  projectionMatrix(v.projection, dw, dh);

  // In the order of the preserved uniforms' indices (graphicsdriver.h).
  const std::span<const float> preserved[PreservedUniformVariablesNum] = {
      v.viewportSize, v.sourceSizes,     v.dstRegionOrigin, v.dstRegionSize,
      v.offsets,      v.srcRegionOrigin, v.srcRegionSize,   v.projection,
  };
  // The index is also the number in the uniform's name and the place of its type. The draw's own
  // values follow the preserved ones, so uniforms[0] has the index PreservedUniformVariablesNum.
  for (int i = 0; i < static_cast<int>(count); i++) {
    const std::span<const float> value =
        i < PreservedUniformVariablesNum
            ? preserved[i]
            : std::span<const float>(uniforms[static_cast<size_t>(i) - PreservedUniformVariablesNum]);
    uniformVars_.push_back({&UniformVariableName(i), value, &types[static_cast<size_t>(i)]});
  }
}

base::Result<ScissorRect> Graphics::BindDestination(Image& dst, const Region& dstRegion) {
  drawCalled_ = true;
  if (base::Result<> r = dst.SetViewport(); !r) return std::unexpected(r.error());
  // The casts drop fractions, so an X of 10.7 becomes 10. The rectangle is returned because
  // DrawBuiltin has to test against exactly the scissor that GL was given.
  const ScissorRect scissor{static_cast<int32_t>(dstRegion.X), static_cast<int32_t>(dstRegion.Y),
                            static_cast<int32_t>(dstRegion.Width), static_cast<int32_t>(dstRegion.Height)};
  context_.Scissor(scissor.X, scissor.Y, scissor.Width, scissor.Height);
  return scissor;
}

base::Result<> Graphics::DrawTriangles(ImageID dstID, const Bindings& bindings, const DrawState& state,
                                       const ColorM& colorM, int indexLen, int indexOffset) {
  Image& dst = ImageOf(dstID);
  // The window's framebuffer has no stencil buffer of the driver's (its own
  // stencil bits belong to the window), and the engine runs custom shaders
  // only on offscreen images, as the other driver requires: both are
  // refused before any GL state changes.
  if (dst.screen_ && state.EvenOdd) base::Fatal("opengl: an even-odd fill cannot be drawn into the screen image");
  if (dst.screen_ && bindings.Shader != InvalidShaderID) {
    base::Fatal("opengl: a custom shader cannot be drawn into the screen image");
  }
  // Plain draws with a built-in program take the shorter path, which can turn into a clear or use
  // a simpler program. What remains below is custom shaders and even-odd fills.
  if (bindings.Shader == InvalidShaderID && !state.EvenOdd) {
    return DrawBuiltin(dst, ImageOf(bindings.Sources[0]), state, colorM, false, indexLen, indexOffset);
  }
  base::Result<ScissorRect> scissor = BindDestination(dst, state.DstRegion);
  if (!scissor) return std::unexpected(scissor.error());
  context_.BlendFunc(state.Mode);

  std::array<TextureVariable, ShaderImageNum> textures{};
  ProgramNative program = zeroProgram;
  const ImageIDs& srcIDs = bindings.Sources;
  if (bindings.Shader == InvalidShaderID) {
    const Image& src = ImageOf(srcIDs[0]);
    // The key's last two fields stay at their defaults here, and the region is passed as a uniform
    // instead of through the vertices.
    base::Result<ProgramNative> p = state_.Program(context_, {!colorM.IsIdentity(), state.Filter, state.Address});
    if (!p) return std::unexpected(p.error());
    program = *p;
    BuiltinUniforms(dst, src, colorM, state.Filter, &state.SrcRegion);
    textures[0] = {true, src.texture_};
  } else {
    Shader* s = ShaderByID(bindings.Shader);
    if (s == nullptr) base::Fatalf("opengl: shader ID %d is not registered", bindings.Shader);
    program = s->p_;
    CustomUniforms(*s, dst, bindings, state);
    for (size_t i = 0; i < srcIDs.size(); i++) {
      if (srcIDs[i] != InvalidImageID) textures[i] = {true, ImageOf(srcIDs[i]).texture_};
    }
  }
  base::Result<> used = UseProgram(program, uniformVars_, textures);
  // Emptied before the error is looked at, so that a failed draw leaves no uniforms behind for the
  // next one.
  uniformVars_.clear();
  if (!used) return used;

  const Functions& gl = context_.GL();
  // GL wants the start in bytes, and an index is 16 bits wide: offset 6 becomes byte 12.
  const auto* first = reinterpret_cast<const void*>(intptr_t{2} * indexOffset);
  // An even-odd fill draws the same triangles twice. The first pass, between the begin and end
  // calls, prepares the stencil, and the second paints through it: a pixel covered by one or three
  // triangles is painted, one covered by two is not.
  if (state.EvenOdd) {
    if (base::Result<> r = dst.EnsureStencilBuffer(); !r) return r;
    gl.Enable(GL_STENCIL_TEST);
    context_.BeginStencilWithEvenOddRule();
    gl.DrawElements(GL_TRIANGLES, indexLen, GL_UNSIGNED_SHORT, first);
    context_.EndStencilWithEvenOddRule();
  }
  gl.DrawElements(GL_TRIANGLES, indexLen, GL_UNSIGNED_SHORT, first);
  if (state.EvenOdd) gl.Disable(GL_STENCIL_TEST);
  return {};
}

base::Result<> Graphics::DrawBuiltin(Image& dst, const Image& src, const DrawState& state, const ColorM& colorM,
                                     bool regionPerVertex, int indexLen, int indexOffset) {
  base::Result<ScissorRect> scissor = BindDestination(dst, state.DstRegion);
  if (!scissor) return std::unexpected(scissor.error());
  // A clear of the region needs no shader run per pixel.
  if (WritesZeroOverScissor(vertices_, indices_, indexOffset, indexLen,
                            {.Mode = state.Mode,
                             .Filter = state.Filter,
                             .EvenOdd = false,
                             .CustomShader = false,
                             .IdentityColorM = colorM.IsIdentity()},
                            *scissor)) {
    // The scissor set by BindDestination keeps the clear inside the region. The return comes
    // before any uniform is pushed, so the shared list stays empty.
    context_.ClearToTransparent();
    return {};
  }
  context_.BlendFunc(state.Mode);
  // The screen filter never reads the colour scale: its one program.
  const bool identityScale =
      state.Filter != FilterScreen && ColorScalesAreOne(vertices_, indices_, indexOffset, indexLen);
  base::Result<ProgramNative> program =
      state_.Program(context_, {!colorM.IsIdentity(), state.Filter, state.Address, regionPerVertex, identityScale});
  if (!program) return std::unexpected(program.error());
  // This must agree with regionPerVertex in the key above: the region comes either from the
  // vertices or from the uniform, never from both.
  BuiltinUniforms(dst, src, colorM, state.Filter, regionPerVertex ? nullptr : &state.SrcRegion);
  std::array<TextureVariable, ShaderImageNum> textures{};
  textures[0] = {true, src.texture_};
  base::Result<> used = UseProgram(*program, uniformVars_, textures);
  uniformVars_.clear();
  if (!used) return used;
  context_.GL().DrawElements(GL_TRIANGLES, indexLen, GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(intptr_t{2} * indexOffset));
  return {};
}

// Sends the regions of vertices first to last, both included. A vertex has four floats, 16 bytes:
// vertices 4 to 7 start at byte 64 and take 64 bytes, read from float 16 of regions_.
void Graphics::UploadRegions(int first, int last) {
  const Functions& gl = context_.GL();
  gl.BindBuffer(GL_ARRAY_BUFFER, state_.RegionBuffer(context_));
  gl.BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first) * 16, static_cast<GLsizeiptr>(last - first + 1) * 16,
                   regions_.data() + static_cast<size_t>(first) * 4);
  // The vertex buffer is bound again, as calls that act on the current GL_ARRAY_BUFFER would
  // otherwise reach the region buffer.
  gl.BindBuffer(GL_ARRAY_BUFFER, state_.arrayBuffer_);
}

// Joins neighbouring draws that differ only in source region by writing each region to the draw's
// vertices. Three draws of 6 indices on vertices 0-3, 4-7 and 8-11 become one draw of 18. If the
// third used 0-3 again, the first two would be drawn together with 12 indices and the third would
// start a new gathering at index 12.
base::Result<> Graphics::DrawTrianglesRun(ImageID dstID, const Bindings& bindings, const DrawState& state,
                                          const ColorM& colorM, std::span<const RunDraw> draws, int indexOffset) {
  Image& dst = ImageOf(dstID);
  const Image& src = ImageOf(bindings.Sources[0]);
  int total = 0;
  for (const RunDraw& d : draws) total += d.IndexLen;
  // Only clamping and repeating read the source region, and the screen
  // filter never does: then the run is one draw as it stands.
  if (state.Address == AddressUnsafe || state.Filter == FilterScreen) {
    return DrawBuiltin(dst, src, state, colorM, false, total, indexOffset);
  }
  const auto srcWidth = static_cast<float>(src.framebufferWidth_);
  const auto srcHeight = static_cast<float>(src.framebufferHeight_);
  const auto vertexCount = static_cast<int>(vertices_.size() / VertexFloatNum);
  // Indexed by vertex number, four floats each. The array only grows here, so later runs of the
  // same size or smaller need no allocation.
  if (regions_.size() < static_cast<size_t>(vertexCount) * 4) regions_.resize(static_cast<size_t>(vertexCount) * 4);
  // The draws gathered so far: their indices start at `gathered`, their
  // vertices are low .. high.
  int gathered = indexOffset;
  int low = vertexCount;
  int high = -1;
  // Draws the indices from `gathered` up to `end` and forgets the vertex range. With nothing
  // gathered, high is still -1 and no GL call is made. Moving `gathered` on is left to the caller.
  auto drawGathered = [&](int end) -> base::Result<> {
    if (high < 0) return {};
    UploadRegions(low, high);
    base::Result<> r = DrawBuiltin(dst, src, state, colorM, true, end - gathered, gathered);
    low = vertexCount;
    high = -1;
    return r;
  };
  int offset = indexOffset;
  for (const RunDraw& d : draws) {
    const int end = offset + d.IndexLen;
    // These starting values also suit a draw without indices: first stays above any gathered
    // vertex and last at -1, so it neither breaks the gathering nor writes a region.
    int first = vertexCount;
    int last = -1;
    // The scan stops at the end of the index list; a draw that reaches past it is caught by the
    // test of `end` below.
    for (int i = offset; i < end && static_cast<size_t>(i) < indices_.size(); i++) {
      first = std::min<int>(first, indices_[static_cast<size_t>(i)]);
      last = std::max<int>(last, indices_[static_cast<size_t>(i)]);
    }
    // The vertices carry the region in texels, which the shader rounds to
    // whole ones: a region off the texel grid goes alone too.
    const Region& r = d.SrcRegion;
    // From fractions of the source to texels, as corners: on a source 128 wide, X = 0.25 and Width
    // = 0.5 give 32 and 96, which are on the grid, while X = 0.1 gives about 12.8 and is not.
    const float region[4] = {r.X * srcWidth, r.Y * srcHeight, (r.X + r.Width) * srcWidth,
                             (r.Y + r.Height) * srcHeight};
    const bool onGrid = std::all_of(std::begin(region), std::end(region), [](float v) { return std::floor(v) == v; });
    // A draw that shares vertices with the ones gathered starts a new
    // gathering; one that indexes past the batch cannot give its vertices
    // its region and goes alone, with the region as a uniform.
    const bool alone = last >= vertexCount || end > static_cast<int>(indices_.size()) || !onGrid;
    // What is gathered has to be drawn before a lone draw too, since triangles must reach the
    // destination in their given order. The test takes vertices in rising order only: a draw that
    // starts below `high` ends the gathering even if it shares no vertex.
    if (alone || first <= high) {
      if (base::Result<> r = drawGathered(offset); !r) return r;
      gathered = offset;
    }
    if (alone) {
      DrawState own = state;
      own.SrcRegion = d.SrcRegion;
      if (base::Result<> r = DrawBuiltin(dst, src, own, colorM, false, d.IndexLen, offset); !r) return r;
      // The next gathering starts after the lone draw, so its indices are not drawn a second time.
      offset = gathered = end;
      continue;
    }
    // Fills the whole range, with any vertices in between that the draw does not index. No
    // gathered region is overwritten, because first is above `high` at this point.
    for (int v = first; v <= last; v++) std::copy_n(region, 4, regions_.data() + static_cast<size_t>(v) * 4);
    low = std::min(low, first);
    high = std::max(high, last);
    offset = end;
  }
  // The last gathering has no later draw to set it off, so it is drawn here; after a lone draw at
  // the end there is nothing left, and this does nothing.
  return drawGathered(offset);
}

}  // namespace veskel::graphicsdriver::opengl
