// Runs of draws that differ only in their source regions: one GL draw
// call for the run, pixel for pixel what the draws one by one give, with
// clamping and repeating (where each vertex carries its draw's region) and
// without.
#include <cstring>
#include <vector>

#include "veskel/internal/graphicsdriver/opengl/gltest.h"
#include "veskel/internal/graphicsdriver/opengl/program.h"

namespace veskel::graphicsdriver::opengl {
namespace {

using RunTest = DriverTest;

// A source of varied pixels: every pixel its own colour and alpha.
Pixels Pattern(int width, int height) {
  Pixels p;
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      const auto a = static_cast<uint8_t>(128 + (x * 7 + y * 3) % 128);
      p.push_back({static_cast<uint8_t>(x * 8 % a), static_cast<uint8_t>(y * 8 % a), static_cast<uint8_t>((x + y) % a),
                   a});
    }
  }
  return p;
}

// Quads of a sprite sheet drawn the way the atlas draws clamped images:
// each from its own tile, limited to it, some scaled and at fractional
// places, some sampling past their tile (where clamping and repeating show).
std::vector<Quad> SheetQuads(Filter filter, Address address) {
  std::vector<Quad> quads;
  for (int i = 0; i < 24; i++) {
    const float tx = static_cast<float>(i % 4 * 8);
    const float ty = static_cast<float>(i / 4 % 4 * 8);
    const float dx = static_cast<float>(i * 5 % 48) + (i % 3) * 0.25f;
    const float dy = static_cast<float>(i * 11 % 44) + (i % 2) * 0.5f;
    const float scale = 1 + static_cast<float>(i % 3) * 0.75f;
    const float past = i % 4 == 0 ? 3 : 0;
    Quad q{dx, dy, dx + 8 * scale, dy + 8 * scale, tx - past, ty - past, tx + 8 + past, ty + 8};
    q.State.Filter = filter;
    q.State.Address = address;
    q.State.SrcRegion = {tx, ty, 8, 8};
    quads.push_back(q);
  }
  return quads;
}

TEST_F(RunTest, ARunDrawsWhatItsDrawsDrawOneByOne) {
  auto src = NewImage(32, 32);
  Fill(*src, Pattern(32, 32));
  for (Filter filter : {FilterNearest, FilterLinear}) {
    for (Address address : {AddressClampToZero, AddressRepeat, AddressUnsafe}) {
      auto oneByOne = NewImage(64, 64);
      auto run = NewImage(64, 64);
      Fill(*oneByOne, RGBA{10, 20, 30, 255});
      Fill(*run, RGBA{10, 20, 30, 255});
      Flush();
      const std::vector<Quad> quads = SheetQuads(filter, address);
      for (const Quad& q : quads) {
        Draw(*oneByOne, *src, q);
        Flush();  // a flush of one draw: no run
      }
      CallCounter calls(graphics_.GLContext().MutableGL());
      for (const Quad& q : quads) Draw(*run, *src, q);
      Flush();
      EXPECT_EQ(calls["glDrawElements"], 1) << filter << " " << address;
      EXPECT_EQ(Read(*run), Read(*oneByOne)) << filter << " " << address;
    }
  }
}

// What a GPU's interpolation may make of a value that is the same at every
// vertex of a triangle: a little off, and not the same across it. Every
// odd vertex's region, as the driver uploads it, grows by a factor of
// OffBy: its far edges move by 0.03 to 0.13 texels of the sheet.
constexpr float OffBy = 0.004f;
Functions unperturbed;
PFNGLGETVERTEXATTRIBIVPROC getVertexAttribiv = nullptr;

void APIENTRY PerturbedBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
  GLint bound = 0;
  GLint regions = 0;
  unperturbed.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
  getVertexAttribiv(RegionAttribute, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &regions);
  if (target != GL_ARRAY_BUFFER || regions == 0 || bound != regions) {
    unperturbed.BufferSubData(target, offset, size, data);
    return;
  }
  std::vector<float> v(static_cast<size_t>(size) / sizeof(float));
  std::memcpy(v.data(), data, v.size() * sizeof(float));
  for (size_t i = 0; i + 3 < v.size(); i += 4) {
    if ((static_cast<size_t>(offset) / 16 + i / 4) % 2 == 0) continue;
    v[i] *= 1 - OffBy;
    v[i + 1] *= 1 - OffBy;
    v[i + 2] *= 1 + OffBy;
    v[i + 3] *= 1 + OffBy;
  }
  unperturbed.BufferSubData(target, offset, size, v.data());
}

TEST_F(RunTest, RegionsALittleOffInTheInterpolationStillLimitTheirDrawsExactly) {
  getVertexAttribiv = Proc<PFNGLGETVERTEXATTRIBIVPROC>("glGetVertexAttribiv");
  ASSERT_NE(getVertexAttribiv, nullptr);
  auto src = NewImage(32, 32);
  Fill(*src, Pattern(32, 32));
  for (Filter filter : {FilterNearest, FilterLinear}) {
    for (Address address : {AddressClampToZero, AddressRepeat}) {
      auto oneByOne = NewImage(64, 64);
      auto run = NewImage(64, 64);
      Fill(*oneByOne, RGBA{10, 20, 30, 255});
      Fill(*run, RGBA{10, 20, 30, 255});
      Flush();
      const std::vector<Quad> quads = SheetQuads(filter, address);
      for (const Quad& q : quads) {
        Draw(*oneByOne, *src, q);
        Flush();
      }
      Functions& gl = graphics_.GLContext().MutableGL();
      unperturbed = gl;
      gl.BufferSubData = &PerturbedBufferSubData;
      for (const Quad& q : quads) Draw(*run, *src, q);
      Flush();
      gl.BufferSubData = unperturbed.BufferSubData;
      EXPECT_EQ(Read(*run), Read(*oneByOne)) << filter << " " << address;
    }
  }
}

// Two draws over the same four vertices with their own regions: the
// vertices cannot carry both, so the second draw is a GL draw of its own.
TEST_F(RunTest, DrawsSharingVerticesAreDrawnOneAfterTheOther) {
  Image& src = NewDriverImage(graphics_, 16, 16);
  Pixels pattern = Pattern(16, 16);
  ReplacePixelsArgs upload{.Pixels = {reinterpret_cast<const uint8_t*>(pattern.data()), pattern.size() * 4},
                           .Width = 16,
                           .Height = 16};
  ASSERT_TRUE(src.ReplacePixels({&upload, 1}));
  const float quad[] = {0, 0,  0, 0, 1, 1, 1, 1, 16, 0,  1, 0, 1, 1, 1, 1,
                        0, 16, 0, 1, 1, 1, 1, 1, 16, 16, 1, 1, 1, 1, 1, 1};
  const uint16_t indices[] = {0, 1, 2, 1, 2, 3, 0, 1, 2, 1, 2, 3};
  ASSERT_TRUE(graphics_.SetVertices(quad, indices));
  const DrawState state{.Mode = CompositeModeSourceOver,
                        .Address = AddressClampToZero,
                        .DstRegion = {0, 0, 16, 16},
                        .SrcRegion = {0, 0, 0.5f, 0.5f}};
  const RunDraw draws[] = {{6, {0, 0, 0.5f, 0.5f}}, {6, {0.25f, 0.25f, 0.5f, 0.5f}}};
  Image& run = NewDriverImage(graphics_, 16, 16);
  Image& oneByOne = NewDriverImage(graphics_, 16, 16);
  {
    CallCounter calls(graphics_.GLContext().MutableGL());
    ASSERT_TRUE(graphics_.DrawTrianglesRun(run.ID(), {.Sources = {src.ID()}}, state, IdentityColorM(), draws, 0));
    EXPECT_EQ(calls["glDrawElements"], 2);
  }
  for (int k = 0; k < 2; k++) {
    DrawState own = state;
    own.SrcRegion = draws[k].SrcRegion;
    ASSERT_TRUE(graphics_.DrawTriangles(oneByOne.ID(), {.Sources = {src.ID()}}, own, IdentityColorM(), 6, 6 * k));
  }
  std::vector<uint8_t> got(16 * 16 * 4), want(16 * 16 * 4);
  ASSERT_TRUE(run.ReadPixels(got));
  ASSERT_TRUE(oneByOne.ReadPixels(want));
  EXPECT_EQ(got, want);
  run.Dispose();
  oneByOne.Dispose();
  src.Dispose();
}

}  // namespace
}  // namespace veskel::graphicsdriver::opengl
