/*
 * Carries out the queued commands on the driver, describes them as text, and decides which draws
 * may be joined. Images and shaders get their driver objects when their creating command runs and
 * lose them when the disposing one does, so commands using them must run in between. Draws can be
 * joined in two ways: merged into one command while queuing, which needs equal state, or drawn as
 * a run at the flush, where source regions may differ. Uploads with a mask are completed here from
 * the image's current pixels, so drivers receive full rectangles only.
 */
#include "veskel/internal/graphicscommand/commands.h"

#include <algorithm>
#include <limits>

#include "base/fatal.h"
#include "base/format.h"

namespace veskel::graphicscommand {
namespace {

using graphicsdriver::ReplacePixelsArgs;

// The engine's colour matrix as the driver sees it.
class ColorMView final : public graphicsdriver::ColorM {
 public:
  // Borrows the matrix, which must outlive the view; the draw functions make one on the stack for
  // a single driver call.
  explicit ColorMView(const affine::ColorM& m) : m_(m) {}
  float At(int i, int j) const override { return m_.At(i, j); }
  void Elements(std::span<float, 16> body, std::span<float, 4> translate) const override {
    m_.Elements(body, translate);
  }
  bool IsIdentity() const override { return m_.IsIdentity(); }

 private:
  const affine::ColorM& m_;
};

// Stops the program when the image is used before its creation has run or after its disposal.
graphicsdriver::Image& DriverImageOf(const Image& image) {
  graphicsdriver::Image* driverImage = image.DriverImage();
  if (!driverImage) base::Fatalf("graphicscommand: image %d has no driver image", image.ID());
  return *driverImage;
}

graphicsdriver::Shader& DriverShaderOf(const Shader& shader) {
  graphicsdriver::Shader* driverShader = shader.DriverShader();
  if (!driverShader) base::Fatal("graphicscommand: the shader has no driver shader");
  return *driverShader;
}

// Image 3 gives "3", or "3 (screen)" when it is the screen.
std::string ImageText(const Image* image) {
  if (!image) return "(nil)";
  return base::Sprintf("%d", image->ID()) + (image->IsScreen() ? " (screen)" : "");
}

// Fractions are cut off, so a width of 1.9 prints as 1.
std::string RegionText(const graphicsdriver::Region& r) {
  return base::Sprintf("(x:%d, y:%d, width:%d, height:%d)", static_cast<int>(r.X), static_cast<int>(r.Y),
                       static_cast<int>(r.Width), static_cast<int>(r.Height));
}

std::string_view ModeText(graphicsdriver::CompositeMode mode) {
  const std::string_view name = graphicsdriver::CompositeModeName(mode);
  if (name.empty()) base::Fatalf("graphicscommand: invalid composite mode: %d", static_cast<int>(mode));
  return name;
}

// Values outside the enumeration fall out of the switch and end in the fatal error.
std::string_view FilterText(graphicsdriver::Filter filter) {
  switch (filter) {
    case graphicsdriver::FilterNearest: return "nearest";
    case graphicsdriver::FilterLinear: return "linear";
    case graphicsdriver::FilterScreen: return "screen";
  }
  base::Fatalf("graphicscommand: invalid filter: %d", static_cast<int>(filter));
}

std::string_view AddressText(graphicsdriver::Address address) {
  switch (address) {
    case graphicsdriver::AddressUnsafe: return "unsafe";
    case graphicsdriver::AddressClampToZero: return "clamp_to_zero";
    case graphicsdriver::AddressRepeat: return "repeat";
  }
  base::Fatalf("graphicscommand: invalid address: %d", static_cast<int>(address));
}

// Lengths are compared before values, at both levels, so the loops never read past the shorter
// list.
bool EqualUniforms(const std::vector<std::vector<float>>& a, graphicsdriver::Uniforms b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    if (a[i].size() != b[i].size()) return false;
    // Element by element, so a NaN never equals.
    for (size_t j = 0; j < a[i].size(); j++) {
      if (a[i][j] != b[i][j]) return false;
    }
  }
  return true;
}

// Starts inside out, so the first position sets all four sides and a box without positions fails
// each overlap test.
struct Box {
  float minX = std::numeric_limits<float>::infinity();
  float minY = std::numeric_limits<float>::infinity();
  float maxX = -std::numeric_limits<float>::infinity();
  float maxY = -std::numeric_limits<float>::infinity();
};

// The box of the destination positions of the whole vertices.
Box DstBox(std::span<const float> vertices) {
  Box box;
  // Whole vertices only; a remainder of floats is ignored.
  const size_t n = vertices.size() / graphicsdriver::VertexFloatNum;
  for (size_t i = 0; i < n; i++) {
    const float x = vertices[i * graphicsdriver::VertexFloatNum];
    const float y = vertices[i * graphicsdriver::VertexFloatNum + 1];
    box.minX = std::min(box.minX, x);
    box.minY = std::min(box.minY, y);
    box.maxX = std::max(box.maxX, x);
    box.maxY = std::max(box.maxY, y);
  }
  return box;
}

// Whether two draws' destination boxes might overlap; each box is grown by
// one pixel on its maximum side. A list without whole vertices never
// overlaps.
bool MightOverlapDstRegions(std::span<const float> vertices1, std::span<const float> vertices2) {
  const Box a = DstBox(vertices1);
  const Box b = DstBox(vertices2);
  // With x from 0 to 10 in one box, a box starting at 10 overlaps since 10 < 11, while one
  // starting at 11 does not. Both axes must overlap.
  return a.minX < b.maxX + 1 && b.minX < a.maxX + 1 && a.minY < b.maxY + 1 && b.minY < a.maxY + 1;
}

// A masked rectangle must lie inside the image and carry all its bytes;
// completing it reads and writes them directly.
void CheckMaskedArgs(const ReplacePixelsArgs& a, int width, int height) {
  // A 3x3 rectangle has 9 pixels and needs 36 bytes of pixels and (9 + 7) / 8 = 2 bytes of mask.
  const size_t pixels = static_cast<size_t>(a.Width) * a.Height;
  if (a.X < 0 || a.Y < 0 || a.Width < 0 || a.Height < 0 || a.X + a.Width > width || a.Y + a.Height > height ||
      a.Pixels.size() < pixels * 4 || a.Mask.size() < (pixels + 7) / 8) {
    base::Fatalf("graphicscommand: masked pixels (x:%d, y:%d, width:%d, height:%d) do not fit the image %dx%d",
                 a.X, a.Y, a.Width, a.Height, width, height);
  }
}

// Copies the current pixel into every place of `pixels` whose mask bit is 0.
void KeepUnmaskedPixels(const ReplacePixelsArgs& a, std::span<const uint8_t> current, int width,
                        std::span<uint8_t> pixels) {
  for (int row = 0; row < a.Height; row++) {
    for (int column = 0; column < a.Width; column++) {
      // The mask counts pixels row by row without padding, lowest bit first: at width 3, row 1 and
      // column 2 give pixel 5, which is bit 5 of byte 0.
      const size_t k = static_cast<size_t>(row) * a.Width + column;
      if (a.Mask[k / 8] & (1u << (k % 8))) continue;
      // The source is the whole image, so its own width is the stride. For an image 10 wide and a
      // rectangle at (2, 1), row 1 and column 2 read from (2 * 10 + 4) * 4 = 96.
      const size_t from = (static_cast<size_t>(a.Y + row) * width + (a.X + column)) * 4;
      std::copy_n(current.begin() + from, 4, pixels.begin() + k * 4);
    }
  }
}

}  // namespace

base::Result<> DrawTrianglesCommand::Exec(graphicsdriver::Graphics& graphics, int indexOffset) {
  if (NumIndices == 0) return {};
  // Draws with a shader that has no good driver status are dropped without an error, so a refused
  // shader does not stop the frame.
  if (Shader && !Shader->DriverStatus()) return {};
  graphicsdriver::Bindings bindings{.Offsets = Offsets, .Uniforms = Uniforms};
  if (Shader) {
    bindings.Shader = DriverShaderOf(*Shader).ID();
    for (size_t i = 0; i < Sources.size(); i++) {
      // Unused sources keep the default ID of the bindings.
      if (Sources[i]) bindings.Sources[i] = DriverImageOf(*Sources[i]).ID();
    }
  } else {
    // Without a custom shader source 0 must be set; the other sources are not passed on.
    bindings.Sources[0] = DriverImageOf(*Sources[0]).ID();
  }
  const ColorMView colorM(*ColorM);
  return graphics.DrawTriangles(DriverImageOf(*Dst).ID(), bindings, State, colorM, NumIndices, indexOffset);
}

std::string DrawTrianglesCommand::String() const {
  if (Shader) {
    return base::Sprintf("draw-triangles: dst: %s, shader, num of indices: %d, mode %s", ImageText(Dst.get()),
                         NumIndices, ModeText(State.Mode));
  }
  std::string sources;
  for (size_t i = 0; i < Sources.size(); i++) {
    if (i > 0) sources += ", ";
    sources += ImageText(Sources[i].get());
  }
  return base::Sprintf(
      "draw-triangles: dst: %s <- src: [%s], dst region: %s, num of indices: %d, colorm: %v, mode: %s, filter: %s, "
      "address: %s, even-odd: %t",
      ImageText(Dst.get()), sources, RegionText(State.DstRegion), NumIndices, affine::ColorMString(*ColorM),
      ModeText(State.Mode), FilterText(State.Filter), AddressText(State.Address), State.EvenOdd);
}

// Tells whether a new draw may simply extend this command. vertices is the queue's whole list, in
// which FirstVertex and NumVertices find this command's floats; drawVertices are those of the new
// draw alone.
bool DrawTrianglesCommand::CanMergeWithDrawTrianglesCommand(std::span<const float> vertices, const Image* dst,
                                                            const Bindings& bindings,
                                                            std::span<const float> drawVertices,
                                                            const affine::ColorM& colorM,
                                                            const graphicsdriver::DrawState& state) const {
  if (Shader.get() != bindings.Shader) return false;
  if (Shader) {
    if (!EqualUniforms(Uniforms, bindings.Uniforms)) return false;
    // A merged command draws with its first draw's offsets, which only
    // custom shaders read.
    if (Offsets != bindings.Offsets) return false;
  }
  if (Dst.get() != dst) return false;
  for (size_t i = 0; i < Sources.size(); i++) {
    if (Sources[i].get() != bindings.Sources[i]) return false;
  }
  // The very matrix merges without comparing its elements (most draws
  // share the one identity).
  if (State != state || (ColorM.get() != &colorM && !ColorM->Equals(colorM))) return false;
  // Even-odd filling counts how often a pixel is covered, so two overlapping draws merged into one
  // would cancel each other where they meet.
  if (state.EvenOdd && MightOverlapDstRegions(vertices.subspan(FirstVertex, NumVertices), drawVertices)) return false;
  return true;
}

// Tells whether next can share a driver call with this draw, the head of the run. The head's own
// fitness is not tested here; runEndFrom asks CanRun for it first.
bool DrawTrianglesCommand::RunsWith(const DrawTrianglesCommand& next) const {
  if (next.Shader || Dst != next.Dst || Sources != next.Sources) return false;
  const graphicsdriver::DrawState& a = State;
  const graphicsdriver::DrawState& b = next.State;
  // The source regions are left out on purpose: each draw of a run hands over its own.
  if (a.Mode != b.Mode || a.Filter != b.Filter || a.Address != b.Address || a.DstRegion != b.DstRegion ||
      a.EvenOdd != b.EvenOdd) {
    return false;
  }
  return ColorM.get() == next.ColorM.get() || ColorM->Equals(*next.ColorM);
}

// Draws a whole run with this command's images, state and colour matrix. draws must start with
// this command's own entry, and indexOffset is where its indices begin in the batch.
base::Result<> DrawTrianglesCommand::ExecRun(graphicsdriver::RunDrawer& runner,
                                             std::span<const graphicsdriver::RunDraw> draws, int indexOffset) const {
  graphicsdriver::Bindings bindings;
  bindings.Sources[0] = DriverImageOf(*Sources[0]).ID();
  const ColorMView colorM(*ColorM);
  return runner.DrawTrianglesRun(DriverImageOf(*Dst).ID(), bindings, State, colorM, draws, indexOffset);
}

// Drops the shared references, so a record waiting in the pool keeps no image, shader or matrix
// alive. The uniform lists are left for reuse.
void DrawTrianglesCommand::Release() {
  Dst.reset();
  Sources.fill(nullptr);
  ColorM.reset();
  Shader.reset();
}

// Sends the entries in order, in as few driver calls as masks allow. For plain, masked, plain it
// sends the first entry, reads the image back, completes the second, then sends the second and
// third together.
base::Result<> ReplacePixelsCommand::Exec(graphicsdriver::Graphics&, int) {
  graphicsdriver::Image& dst = DriverImageOf(*dst_);
  // Masked entries are completed in this copy; the queued list stays as it
  // was, should the flush run again.
  std::vector<ReplacePixelsArgs> args = args_;
  const size_t masked = std::count_if(args.begin(), args.end(), [](const auto& a) { return !a.Mask.empty(); });
  // Owns the completed bytes. The entries only point at them, so this must live until the last
  // ReplacePixels call.
  std::vector<std::vector<uint8_t>> completed;
  completed.reserve(masked);
  std::vector<uint8_t> current;

  size_t runStart = 0;
  for (size_t i = 0; i < args.size(); i++) {
    ReplacePixelsArgs& a = args[i];
    if (a.Mask.empty()) continue;
    CheckMaskedArgs(a, dst_->Width(), dst_->Height());
    // Earlier entries must reach the image before it is read, as they may have changed pixels the
    // mask keeps.
    if (i > runStart) {
      const std::span<const ReplacePixelsArgs> run(args.data() + runStart, i - runStart);
      if (base::Result<> result = dst.ReplacePixels(run); !result) return result;
    }
    current.resize(static_cast<size_t>(dst_->Width()) * dst_->Height() * 4);
    if (base::Result<> result = dst.ReadPixels(current); !result) return result;
    std::vector<uint8_t>& pixels = completed.emplace_back(a.Pixels.begin(), a.Pixels.end());
    KeepUnmaskedPixels(a, current, dst_->Width(), pixels);
    a.Pixels = pixels;
    // With the mask gone the entry is an ordinary one and opens the next run.
    a.Mask = {};
    runStart = i;
  }
  const std::span<const ReplacePixelsArgs> run(args.data() + runStart, args.size() - runStart);
  return dst.ReplacePixels(run);
}

std::string ReplacePixelsCommand::String() const {
  return base::Sprintf("replace-pixels: dst: %d, len(args): %d", dst_->ID(), static_cast<int>(args_.size()));
}

// The pixels are filled in only when a flush gets here, after the commands queued before it.
base::Result<> PixelsCommand::Exec(graphicsdriver::Graphics&, int) { return DriverImageOf(*img_).ReadPixels(result_); }

std::string PixelsCommand::String() const { return base::Sprintf("pixels: image: %d", img_->ID()); }

base::Result<> DisposeImageCommand::Exec(graphicsdriver::Graphics&, int) {
  // An image whose creation failed has nothing to release.
  if (target_->image_) {
    target_->image_->Dispose();
    // Cleared so that disposing twice releases the driver image once.
    target_->image_ = nullptr;
  }
  return {};
}

std::string DisposeImageCommand::String() const { return base::Sprintf("dispose-image: target: %d", target_->ID()); }

base::Result<> DisposeShaderCommand::Exec(graphicsdriver::Graphics&, int) {
  if (target_->shader_) {
    target_->shader_->Dispose();
    target_->shader_ = nullptr;
  }
  return {};
}

std::string DisposeShaderCommand::String() const { return "dispose-shader: target"; }

// A failure here ends the flush with the driver's error and leaves the image without a driver
// image.
base::Result<> NewImageCommand::Exec(graphicsdriver::Graphics& graphics, int) {
  base::Result<graphicsdriver::Image*> image =
      screen_ ? graphics.NewScreenFramebufferImage(width_, height_) : graphics.NewImage(width_, height_);
  if (!image) return base::Fail(image.error());
  result_->image_ = *image;
  return {};
}

std::string NewImageCommand::String() const {
  return base::Sprintf(screen_ ? "new-screen-framebuffer-image: result: %d, width: %d, height: %d"
                               : "new-image: result: %d, width: %d, height: %d",
                       result_->ID(), width_, height_);
}

// A program the driver refuses is a fault of the game's shader, not of the
// frame: the shader records the refusal for its owner, and the flush goes on.
base::Result<> NewShaderCommand::Exec(graphicsdriver::Graphics& graphics, int) {
  base::Result<graphicsdriver::Shader*> shader = graphics.NewShader(ir_);
  if (!shader) {
    result_->refusal_ = shader.error().Message();
    // Stored after the message with release order, so a thread that reads true with acquire order
    // also sees the full message.
    result_->refused_.store(true, std::memory_order_release);
    return {};
  }
  result_->shader_ = *shader;
  return {};
}

std::string NewShaderCommand::String() const { return "new-shader"; }

}  // namespace veskel::graphicscommand
