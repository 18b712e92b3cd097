#include "veskel/internal/graphicsdriver/opengl/gltest.h"

#include <cstring>

#include "base/fatal.h"
#include "veskel/internal/graphicscommand/rendering_thread.h"
#include "veskel/internal/graphicsdriver/vertices.h"

namespace veskel::graphicsdriver::opengl {
namespace {

enum Slot : size_t {
#define VESKEL_GL_SLOT(result, name, params) k##name,
  VESKEL_GL_FUNCTIONS(VESKEL_GL_SLOT)
#undef VESKEL_GL_SLOT
  kSlotCount
};

constexpr std::string_view kNames[kSlotCount] = {
#define VESKEL_GL_NAME(result, name, params) "gl" #name,
    VESKEL_GL_FUNCTIONS(VESKEL_GL_NAME)
#undef VESKEL_GL_NAME
};

// The counter's state is static because the counting functions are plain
// function pointers.
Functions original;
std::array<int, kSlotCount> counts{};
bool active = false;

template <class F>
struct Counting;

template <class R, class... A>
struct Counting<R(APIENTRY*)(A...)> {
  template <size_t S, auto Field>
  static R APIENTRY Call(A... args) {
    counts[S]++;
    return (original.*Field)(args...);
  }
};

}  // namespace

CallCounter::CallCounter(Functions& gl) : gl_(gl) {
  if (active) base::Fatal("gltest: only one CallCounter at a time");
  active = true;
  original = gl;
  counts.fill(0);
#define VESKEL_GL_COUNT(result, name, params) \
  gl.name = &Counting<decltype(Functions::name)>::template Call<k##name, &Functions::name>;
  VESKEL_GL_FUNCTIONS(VESKEL_GL_COUNT)
#undef VESKEL_GL_COUNT
}

CallCounter::~CallCounter() {
  gl_ = original;
  active = false;
}

int CallCounter::operator[](std::string_view name) const {
  for (size_t i = 0; i < kSlotCount; i++) {
    if (kNames[i] == name) return counts[i];
  }
  ADD_FAILURE() << "no GL function " << name << " in the table";
  return -1;
}

int CallCounter::Total() const {
  int total = 0;
  for (int c : counts) total += c;
  return total;
}

void CallCounter::Clear() { counts.fill(0); }

void DriverTest::SetUp() {
  GLFixture::SetUp();
  if (HasFatalFailure()) return;
  // Driver calls run synchronously on the test's thread, where the context
  // is current.
  ASSERT_EQ(graphicscommand::RenderingThread(), nullptr);
  graphics_.SetProcResolver(platform::Window::ProcAddress);
  base::Result<> r = graphicscommand::InitializeGraphicsDriverState(graphics_);
  ASSERT_TRUE(r) << r.error().Message();
}

void DriverTest::TearDown() {
  for (const std::shared_ptr<graphicscommand::Image>& image : images_) image->Dispose();
  images_.clear();
  try {
    Flush();
  } catch (const base::Panic& panic) {
    ADD_FAILURE() << "flush at the test's end: " << panic.message();
  }
  uploads_.clear();
  GLFixture::TearDown();
}

std::shared_ptr<graphicscommand::Image> DriverTest::NewImage(int width, int height) {
  images_.push_back(graphicscommand::NewImage(width, height));
  return images_.back();
}

void DriverTest::Fill(graphicscommand::Image& image, const Pixels& pixels) {
  EXPECT_EQ(pixels.size(), static_cast<size_t>(image.Width() * image.Height()));
  std::vector<uint8_t>& bytes = uploads_.emplace_back(pixels.size() * 4);
  std::memcpy(bytes.data(), pixels.data(), bytes.size());
  image.ReplacePixels(bytes, {}, 0, 0, image.Width(), image.Height());
}

void DriverTest::Fill(graphicscommand::Image& image, RGBA colour) {
  Fill(image, Pixels(static_cast<size_t>(image.Width() * image.Height()), colour));
}

void DriverTest::Draw(graphicscommand::Image& dst, graphicscommand::Image& src, const Quad& q) {
  const auto [tw, th] = src.InternalSize();
  const float w = static_cast<float>(tw);
  const float h = static_cast<float>(th);
  const auto [r, g, b, a] = q.Color;
  const float vertices[] = {
      q.DX0, q.DY0, q.SX0 / w, q.SY0 / h, r, g, b, a,  //
      q.DX1, q.DY0, q.SX1 / w, q.SY0 / h, r, g, b, a,  //
      q.DX0, q.DY1, q.SX0 / w, q.SY1 / h, r, g, b, a,  //
      q.DX1, q.DY1, q.SX1 / w, q.SY1 / h, r, g, b, a,  //
  };
  DrawState state = q.State;
  if (state.DstRegion.Width == 0) {
    state.DstRegion = {0, 0, static_cast<float>(dst.Width()), static_cast<float>(dst.Height())};
  }
  if (state.SrcRegion.Width == 0) {
    state.SrcRegion = {0, 0, static_cast<float>(src.Width()), static_cast<float>(src.Height())};
  }
  dst.DrawTriangles({.Sources = {&src}}, vertices, QuadIndices, q.ColorM, state);
}

Pixels DriverTest::Read(graphicscommand::Image& image) {
  std::vector<uint8_t> bytes(static_cast<size_t>(image.Width() * image.Height() * 4));
  base::Result<> r = image.ReadPixels(graphics_, bytes);
  EXPECT_TRUE(r) << r.error().Message();
  Pixels pixels(bytes.size() / 4);
  std::memcpy(pixels.data(), bytes.data(), bytes.size());
  return pixels;
}

void DriverTest::Flush() {
  base::Result<> r = graphicscommand::FlushCommands(graphics_);
  EXPECT_TRUE(r) << r.error().Message();
}

std::shared_ptr<shaderir::Program> CustomProgram(std::vector<shaderir::Type> user) {
  using shaderir::BasicType;
  using shaderir::Type;
  const Type vec2{BasicType::Vec2};
  auto vec2s = [&](int n) { return Type{BasicType::Array, {vec2}, n}; };
  auto p = std::make_shared<shaderir::Program>();
  p->UniformNames = {"__imageDstTextureSize",          "__textureSizes",         "__textureDestinationRegionOrigin",
                     "__textureDestinationRegionSize", "__textureSourceOffsets", "__textureSourceRegionOrigin",
                     "__textureSourceRegionSize",      "__projectionMatrix"};
  p->Uniforms = {vec2, vec2s(ShaderImageNum), vec2, vec2, vec2s(ShaderImageNum - 1), vec2, vec2, {BasicType::Mat4}};
  for (size_t i = 0; i < user.size(); i++) {
    p->UniformNames.push_back("u" + std::to_string(i));
    p->Uniforms.push_back(user[i]);
  }
  p->TextureNum = ShaderImageNum;
  return p;
}

const char* const kCustomVertexShader = R"(
uniform mat4 U7;
attribute vec2 A0;
attribute vec2 A1;
attribute vec4 A2;
varying vec2 V0;
varying vec4 V1;
void main(void) {
  V0 = A1;
  V1 = A2;
  gl_Position = U7 * vec4(A0, 0.0, 1.0);
}
)";

const ColorM& IdentityColorM() {
  class Identity final : public ColorM {
   public:
    float At(int i, int j) const override { return i == j ? 1.0f : 0.0f; }
    void Elements(std::span<float, 16> body, std::span<float, 4> translate) const override {
      affine::Identity()->Elements(body, translate);
    }
    bool IsIdentity() const override { return true; }
  };
  static const Identity identity;
  return identity;
}

Image& NewDriverImage(Graphics& graphics, int width, int height) {
  base::Result<graphicsdriver::Image*> i = graphics.NewImage(width, height);
  if (!i) base::Fatal(i.error().Message());
  return *static_cast<Image*>(*i);
}

Image& DriverImageOf(const Graphics& graphics, const graphicscommand::Image& image) {
  Image* i = graphics.ImageByID(image.DriverImage()->ID());
  if (i == nullptr) base::Fatal("gltest: the queue image has no driver image");
  return *i;
}

}  // namespace veskel::graphicsdriver::opengl
