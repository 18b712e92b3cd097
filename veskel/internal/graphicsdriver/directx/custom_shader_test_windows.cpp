// Custom shaders at the driver level: HLSL hand-written in the subset that
// Wine's compiler takes (the back end's own text uses packoffset, which it
// refuses), laid out at the back end's offsets, drawn with the preserved
// uniforms packed in front of the caller's.
#include <gtest/gtest.h>

#include "base/format.h"
#include "base/testing.h"
#include "veskel/internal/affine/colorm.h"
#include "veskel/internal/graphicscommand/graphicscommand.h"
#include "veskel/internal/graphicsdriver/directx/testing_windows.h"
#include "veskel/internal/graphicsdriver/vertices.h"

namespace veskel::graphicsdriver::directx {
namespace {

using drivertest::RGBA;
using shaderir::BasicType;
using shaderir::Type;

// "r[3].y": the register and component of a byte offset.
std::string At(int offset) { return base::Sprintf("r[%d].%s", offset / 16, std::string(1, "xyzw"[offset % 16 / 4])); }

// The vertex stage places the position through the projection, whose four
// registers hold its rows; the pixel stage reads source 0 scaled by the
// vec4 uniform's x plus source 1 at the offset of source 1, all times the
// float uniform.
std::string OffsetShader(const std::vector<int>& offsets) {
  // Counts one register for the last uniform, so the offsets must ascend: a last offset of 240
  // gives 16 registers, r[0] to r[15].
  const int registers = offsets.back() / 16 + 1;
  // The projection is taken to start on a register boundary; its rows are this register and the
  // next three.
  const int projection = offsets[ProjectionMatrixUniformVariableIndex] / 16;
  // The arguments follow the placeholders in order. Entries 8 and 9 are the caller's vec4 and
  // float, right after the eight preserved uniforms, so these literals must move if that number
  // changes. The + 4 steps from the x to the y component of the first source offset.
  return base::Sprintf(R"(cbuffer Uniforms : register(b0) {
  float4 r[%d];
}
Texture2D T0 : register(t0);
Texture2D T1 : register(t1);
SamplerState samp : register(s0);
struct Varyings {
  float4 position : SV_POSITION;
  float2 tex : TEXCOORD0;
};
Varyings VSMain(float2 position : POSITION, float2 tex : TEXCOORD, float4 color : COLOR) {
  Varyings v;
  float4 p = float4(position, 0.0, 1.0);
  v.position = float4(dot(r[%d], p), dot(r[%d], p), dot(r[%d], p), dot(r[%d], p));
  v.tex = tex;
  return v;
}
float4 PSMain(Varyings v) : SV_TARGET {
  float2 offset = float2(%s, %s);
  return (T0.Sample(samp, v.tex) * %s + T1.Sample(samp, v.tex + offset)) * %s;
}
)",
                       registers, projection, projection + 1, projection + 2, projection + 3,
                       At(offsets[TextureSourceOffsetsUniformVariableIndex]),
                       At(offsets[TextureSourceOffsetsUniformVariableIndex] + 4), At(offsets[8]), At(offsets[9]));
}

// Replaces the driver's HLSL back end with one that returns OffsetShader's text for the program's
// uniform layout, and draws through the command queue.
class CustomShaderTest : public ::testing::Test, protected drivertest::QueueDrawing {
 protected:
  void SetUp() override {
    // Must be in place before a shader is created, as the text and the offsets both come from
    // here. The same offsets go into the text and to the driver, so what the shader reads is where
    // the driver packs.
    graphics_.SetHLSLCompiler([](const shaderir::Program& p) {
      const std::vector<int> offsets = shaderir::hlsl::CalculateMemoryOffsets(p.Uniforms);
      return shaderir::hlsl::Output{OffsetShader(offsets), offsets};
    });
    StartDrawing(graphics_);
  }
  void TearDown() override {
    EndDrawing();
    // The driver is held by reference and outlives the fixture, so the compiler set in SetUp is
    // removed for whatever uses it next.
    graphics_.SetHLSLCompiler(nullptr);
  }
  // The two uniforms are the ones OffsetShader reads as entries 8 and 9.
  std::shared_ptr<shaderir::Program> OffsetProgram() {
    return drivertest::CustomProgram({{BasicType::Vec4}, {BasicType::Float}});
  }

  Graphics& graphics_ = TestGraphics();
};

// Each column of source 1 has its own green value, so the green in the result tells which column
// was read, and a wrong or ignored offset shows up at once.
TEST_F(CustomShaderTest, DrawsTwoSourcesWithOffsetsAndUserUniforms) {
  auto shader = graphicscommand::NewShader(OffsetProgram());
  auto src0 = NewImage(16, 16);
  Fill(*src0, RGBA{64, 0, 0, 64});
  auto src1 = NewImage(16, 16);
  drivertest::Pixels columns;
  for (int y = 0; y < 16; y++) {
    for (int x = 0; x < 16; x++) columns.push_back({0, static_cast<uint8_t>(x * 16), 0, 255});
  }
  Fill(*src1, columns);
  auto dst = NewImage(8, 2);
  Fill(*dst, RGBA{0, 0, 0, 0});

  // Each vertex is position, texture coordinate and colour. Half of a 16-pixel source spread over
  // 8 pixels keeps one texel per pixel, so no sample falls between columns.
  const float vertices[] = {0, 0, 0, 0,         1, 1, 1, 1, 8, 0, 0.5f, 0,         1, 1, 1, 1,
                            0, 2, 0, 2.0f / 16, 1, 1, 1, 1, 8, 2, 0.5f, 2.0f / 16, 1, 1, 1, 1};
  // One entry per uniform of the caller: x of the vec4 scales source 0 by 1, and the float scales
  // the sum by 1.
  const std::vector<std::vector<float>> uniforms = {{1, 0, 0, 0}, {1}};
  // Source 1 lies 4 pixels to the right of source 0.
  const SourceOffsets offsets = {{{4, 0}, {0, 0}, {0, 0}}};
  dst->DrawTriangles(
      {.Sources = {src0.get(), src1.get()}, .Offsets = offsets, .Shader = shader.get(), .Uniforms = uniforms}, vertices,
      QuadIndices, affine::Identity(),
      {.Mode = CompositeModeCopy, .DstRegion = {0, 0, 8, 2}, .SrcRegion = {0, 0, 16, 16}});

  // Red is source 0's 64. Green at x is column x + 4, from 64 at x = 0 to 176 at x = 7. Alpha is
  // 64 + 255, which saturates at 255.
  drivertest::Pixels want;
  for (int y = 0; y < 2; y++) {
    for (int x = 0; x < 8; x++) want.push_back({64, static_cast<uint8_t>((x + 4) * 16), 0, 255});
  }
  EXPECT_EQ(Read(*dst), want);
  shader->Dispose();
}

// Calls the driver directly instead of going through the queue, inside a frame that SetUp opens
// and TearDown ends, so each test can look at the result of a single draw.
class CustomDrawTest : public CustomShaderTest {
 protected:
  void SetUp() override {
    CustomShaderTest::SetUp();
    auto src = graphics_.NewImage(16, 16);
    auto dst = graphics_.NewImage(16, 16);
    ASSERT_TRUE(src && dst);
    src_ = *src;
    dst_ = *dst;
    ASSERT_TRUE(graphics_.Begin());
    const float quad[] = {0, 0,  0, 0, 1, 1, 1, 1, 16, 0,  1, 0, 1, 1, 1, 1,
                          0, 16, 0, 1, 1, 1, 1, 1, 16, 16, 1, 1, 1, 1, 1, 1};
    // The quad covers the whole target and stays bound for the frame; Draw uses its six indices
    // from offset 0.
    ASSERT_TRUE(graphics_.SetVertices(quad, QuadIndices));
  }
  void TearDown() override {
    // The frame ends before the images it drew with are disposed, and the base class, which
    // removes the compiler, comes last.
    EXPECT_TRUE(graphics_.End(false));
    src_->Dispose();
    dst_->Dispose();
    CustomShaderTest::TearDown();
  }
  // Both sources are the same image, since the shader samples two textures. Only the caller's
  // uniforms are passed; the preserved ones are added by the driver.
  base::Result<> Draw(ShaderID shader, Uniforms uniforms) {
    return graphics_.DrawTriangles(dst_->ID(), {.Sources = {src_->ID(), src_->ID()}, .Shader = shader, .Uniforms = uniforms},
                                   {.DstRegion = {0, 0, 16, 16}, .SrcRegion = {0, 0, 1, 1}}, IdentityColorM(), 6, 0);
  }

  graphicsdriver::Image* src_ = nullptr;
  graphicsdriver::Image* dst_ = nullptr;
};

// The drivers' table: Direct3D 12 draws every case, with the values packed
// as they come.
TEST_F(CustomDrawTest, UniformValuesOfOtherLengthsThanTheirTypes) {
  auto s = graphics_.NewShader(OffsetProgram());
  ASSERT_TRUE(s) << s.error().Message();
  const std::vector<drivertest::UniformLengthOutcome> got = drivertest::DrawUniformLengthCases(graphics_, (*s)->ID());
  const auto cases = drivertest::UniformLengthCases();
  // The loop below indexes both lists by the same i, so a difference in length has to stop the
  // test here.
  ASSERT_EQ(got.size(), cases.size());
  for (size_t i = 0; i < cases.size(); i++) {
    SCOPED_TRACE(cases[i].Name);
    EXPECT_EQ(got[i].Error, "");
    EXPECT_EQ(got[i].Pixel, drivertest::UniformLengthPixel(cases[i].Vec4X, cases[i].Float));
  }
  (*s)->Dispose();
}

TEST_F(CustomDrawTest, TooManyUniformValuesStopTheProgram) {
  auto s = graphics_.NewShader(OffsetProgram());
  ASSERT_TRUE(s) << s.error().Message();
  // Three values for two uniforms: with the eight preserved ones that makes 11 against the
  // shader's 10.
  const std::vector<std::vector<float>> tooMany = {{1, 0, 0, 0}, {1}, {2}};
  EXPECT_EQ(base::PanicMessage([&] { (void)Draw((*s)->ID(), tooMany); }),
            "directx: too many uniform values: the shader has 10 uniforms but the draw gives 11");
  // A correct draw in the same frame must still succeed after the one that was stopped.
  const std::vector<std::vector<float>> right = {{1, 0, 0, 0}, {1}};
  EXPECT_TRUE(Draw((*s)->ID(), right));
  (*s)->Dispose();
}

TEST_F(CustomDrawTest, AnArrayOfIntsStopsTheDrawWithItsName) {
  // The back end refuses int uniforms itself; the layout is given here.
  graphics_.SetHLSLCompiler([](const shaderir::Program& p) {
    // Only the preserved uniforms go through the offset calculation; the caller's two are placed
    // by hand at registers 14 (224) and 15 (240).
    std::vector<shaderir::Type> floats(p.Uniforms.begin(), p.Uniforms.begin() + PreservedUniformVariablesNum);
    std::vector<int> offsets = shaderir::hlsl::CalculateMemoryOffsets(floats);
    offsets.push_back(224);
    offsets.push_back(240);
    return shaderir::hlsl::Output{OffsetShader(offsets), offsets};
  });
  auto s = graphics_.NewShader(
      drivertest::CustomProgram({{BasicType::Vec4}, Type{BasicType::Array, {{BasicType::Int}}, 3}}));
  // The shader itself is accepted, because its text reads just the first component at 240; the int
  // array is refused only when a draw has to pack it.
  ASSERT_TRUE(s) << s.error().Message();
  const std::vector<std::vector<float>> uniforms = {{1, 0, 0, 0}, {1, 2, 3}};
  EXPECT_EQ(base::PanicMessage([&] { (void)Draw((*s)->ID(), uniforms); }),
            "directx: not implemented type for uniform variables: int[3]");
  (*s)->Dispose();
}

// A shader's ID is taken only once its code has compiled, and a disposed shader's ID is not handed
// out again.
TEST_F(CustomDrawTest, ACompileErrorUsesUpNoID) {
  auto first = graphics_.NewShader(OffsetProgram());
  ASSERT_TRUE(first);
  const ShaderID id = (*first)->ID();
  graphics_.SetHLSLCompiler([](const shaderir::Program&) {
    // The undeclared name makes the compile fail.
    return shaderir::hlsl::Output{"float4 PSMain() : SV_TARGET { return missing; }", {}};
  });
  auto bad = graphics_.NewShader(OffsetProgram());
  ASSERT_FALSE(bad);
  // The prefix joins Compile's own error text with the source name "shader" that it gives to
  // D3DCompile.
  EXPECT_TRUE(bad.error().Message().starts_with("directx: D3DCompile failed: shader:")) << bad.error().Message();
  // Puts the working compiler back in place of the failing one.
  CustomShaderTest::SetUp();
  // Disposed in the same frame: the next shader takes the next ID while the
  // old one's code waits for its slot.
  const int pending = graphics_.PendingDisposals();
  (*first)->Dispose();
  // A frame is open, so disposing only queues the shader's code for release.
  EXPECT_EQ(graphics_.PendingDisposals(), pending + 1);
  auto next = graphics_.NewShader(OffsetProgram());
  ASSERT_TRUE(next);
  // The failed shader took no number, and the disposed first one did not give its number back.
  EXPECT_EQ((*next)->ID(), id + 1);
  (*next)->Dispose();
}

}  // namespace
}  // namespace veskel::graphicsdriver::directx
