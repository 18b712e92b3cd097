/*
 * Counts calls by swapping the entries of a GL function table, and runs a driver on the test's own
 * thread. The one list VESKEL_GL_FUNCTIONS is expanded into slots, names and counting functions,
 * so a slot number means the same function in all three. A counted call raises its slot and goes
 * on to the saved table, which the counter's destructor copies back. The fixture needs the GL
 * context first, then the driver state, then the drawing helpers, and ends them in reverse.
 */
#include "veskel/internal/graphicsdriver/opengl/gltest.h"

#include <array>

#include "base/fatal.h"
#include "veskel/internal/graphicscommand/rendering_thread.h"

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

// Takes the entry's pointer type apart, so that Call has the same parameters, result and calling
// convention and fits the table.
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
  // Saved before the entries are replaced: a later copy would hold the counting functions, and
  // each would call itself without end.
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
  // A misspelt name fails the test here, where a count of 0 could pass for a function that was not
  // called.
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
  // A fatal assertion leaves only the base SetUp, so without this check the driver would start
  // with no context.
  if (HasFatalFailure()) return;
  // Driver calls run synchronously on the test's thread, where the context
  // is current.
  ASSERT_EQ(graphicscommand::RenderingThread(), nullptr);
  graphics_.SetProcResolver(platform::Window::ProcAddress);
  base::Result<> r = graphicscommand::InitializeGraphicsDriverState(graphics_);
  ASSERT_TRUE(r) << r.error().Message();
  StartDrawing(graphics_);
}

void DriverTest::TearDown() {
  EndDrawing();
  GLFixture::TearDown();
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
