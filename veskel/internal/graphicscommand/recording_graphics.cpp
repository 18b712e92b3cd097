/*
 * Logs each driver operation by name and keeps copies of its arguments and of image bytes.
 * Operations that can return an error first go through record, which notes the call and tells
 * whether it was picked to fail; a failing call is therefore in the call log but leaves no other
 * trace. Misuse, such as a second disposal or an upload outside the image, is fatal instead of an
 * error. The graphics object owns its images and shaders, and they point back to it to share its
 * log and failure setting.
 */
#include "veskel/internal/graphicscommand/recording_graphics.h"

#include <algorithm>

#include "base/fatal.h"

namespace veskel::graphicscommand {

// The cast makes the whole product a size_t instead of an int. The bytes start at zero; a 256 by
// 256 image holds 262,144 of them.
RecordingImage::RecordingImage(RecordingGraphics* graphics, graphicsdriver::ImageID id, int width, int height,
                               bool screen)
    : graphics_(graphics),
      id_(id),
      width_(width),
      height_(height),
      screen_(screen),
      pixels_(static_cast<size_t>(width) * height * 4) {}

// The call is logged before the check, so even a second disposal shows up in the log. Swapping
// with an empty temporary releases the memory, which clear() would not have to do.
void RecordingImage::Dispose() {
  graphics_->record("DisposeImage");
  if (disposed_) base::Fatalf("recording: image %d disposed twice", id_);
  disposed_ = true;
  // The record stays, to catch a use after the disposal; its pixels go, or
  // a long run (a fuzz target's) would keep those of every image it made.
  std::vector<uint8_t>().swap(pixels_);
}

bool RecordingImage::IsInvalidated() {
  graphics_->record("IsInvalidated");
  return invalidated_;
}

// An injected failure wins over the checks below it. The buffer may be larger than the image;
// bytes past the image's size are left as they were.
base::Result<> RecordingImage::ReadPixels(std::span<uint8_t> buf) {
  if (graphics_->record("ReadPixels")) return base::Fail(graphics_->failure_);
  if (disposed_) base::Fatalf("recording: read of disposed image %d", id_);
  if (buf.size() < pixels_.size()) base::Fatalf("recording: read buffer of %d bytes", static_cast<int>(buf.size()));
  std::copy(pixels_.begin(), pixels_.end(), buf.begin());
  return {};
}

// Each rectangle is recorded before it is checked, then written into pixels_. A mask is kept only
// as the Masked flag: the rectangle is written whole either way.
base::Result<> RecordingImage::ReplacePixels(std::span<const graphicsdriver::ReplacePixelsArgs> args) {
  if (graphics_->record("ReplacePixels")) return base::Fail(graphics_->failure_);
  if (disposed_) base::Fatalf("recording: upload to disposed image %d", id_);
  // The reference stays valid through the loop because nothing else is appended to pixelUploads_
  // meanwhile.
  ReplacePixelsCall& call = graphics_->pixelUploads_.emplace_back();
  call.Image = id_;
  for (const graphicsdriver::ReplacePixelsArgs& a : args) {
    call.Rects.push_back({.Pixels = {a.Pixels.begin(), a.Pixels.end()},
                          .Masked = !a.Mask.empty(),
                          .X = a.X,
                          .Y = a.Y,
                          .Width = a.Width,
                          .Height = a.Height});
    // A rectangle may touch the edge: in an image 16 wide, X 10 with Width 6 passes and Width 7 is
    // fatal. Pixels may be longer than the rectangle needs, but not shorter.
    if (a.X < 0 || a.Y < 0 || a.X + a.Width > width_ || a.Y + a.Height > height_ ||
        a.Pixels.size() < static_cast<size_t>(a.Width) * a.Height * 4) {
      base::Fatalf("recording: upload (%d, %d, %d, %d) outside image %d", a.X, a.Y, a.Width, a.Height, id_);
    }
    // Source rows are packed at the rectangle's width, while target rows are width_ apart. For an
    // image 16 wide and a rectangle 5 wide at (2, 3), row 1 is read from byte 20 and written at (4
    // * 16 + 2) * 4 = 264.
    for (int row = 0; row < a.Height; row++) {
      const auto from = a.Pixels.begin() + static_cast<size_t>(row) * a.Width * 4;
      std::copy(from, from + a.Width * 4, pixels_.begin() + (static_cast<size_t>(a.Y + row) * width_ + a.X) * 4);
    }
  }
  return {};
}

// The shader stays in the graphics object's map after disposal, which is how a second disposal can
// be caught.
void RecordingShader::Dispose() {
  graphics_->record("DisposeShader");
  if (disposed_) base::Fatalf("recording: shader %d disposed twice", id_);
  disposed_ = true;
}

// Clearing failNext_ makes the failure happen once: after FailNext("End"), the first End fails and
// the next succeeds. Operations without an error result, such as MaxImageSize, ignore the return
// value.
bool RecordingGraphics::record(const std::string& name) {
  calls_.push_back(name);
  if (failNext_ != name) return false;
  failNext_.clear();
  return true;
}

base::Result<> RecordingGraphics::Begin() {
  if (record("Begin")) return base::Fail(failure_);
  return {};
}

// Only records: no image's bytes change, so reading the target back shows uploads, not draws.
base::Result<> RecordingGraphics::DrawTriangles(graphicsdriver::ImageID dstID, const graphicsdriver::Bindings& bindings,
                                                const graphicsdriver::DrawState& state,
                                                const graphicsdriver::ColorM& colorM, int indexLen, int indexOffset) {
  if (record("DrawTriangles")) return base::Fail(failure_);
  DrawTrianglesCall& call = draws_.emplace_back();
  call.Dst = dstID;
  call.Sources = bindings.Sources;
  call.Offsets = bindings.Offsets;
  call.Shader = bindings.Shader;
  call.Uniforms.assign(bindings.Uniforms.begin(), bindings.Uniforms.end());
  call.State = state;
  call.ColorIsIdentity = colorM.IsIdentity();
  // The matrix is read out now because colorM is only a reference for the length of this call.
  colorM.Elements(call.ColorBody, call.ColorTranslate);
  call.IndexLen = indexLen;
  call.IndexOffset = indexOffset;
  return {};
}

// A failed End adds nothing to presents_, which can therefore be shorter than the number of "End"
// entries in the log.
base::Result<> RecordingGraphics::End(bool present) {
  if (record("End")) return base::Fail(failure_);
  presents_.push_back(present);
  return {};
}

graphicsdriver::YDirection RecordingGraphics::FramebufferYDirection() {
  record("FramebufferYDirection");
  return graphicsdriver::YDirection::Downward;
}

base::Result<> RecordingGraphics::Initialize() {
  if (record("Initialize")) return base::Fail(failure_);
  return {};
}

int RecordingGraphics::MaxImageSize() {
  record("MaxImageSize");
  return maxImageSize_;
}

// The name is a parameter so that the two kinds of image are logged, and made to fail, separately.
// Ids start at 1 and are not used up by a failed call.
base::Result<graphicsdriver::Image*> RecordingGraphics::newImage(const std::string& name, int width, int height,
                                                                 bool screen) {
  if (record(name)) return base::Fail(failure_);
  const graphicsdriver::ImageID id = ++nextImageID_;
  auto image = std::make_unique<RecordingImage>(this, id, width, height, screen);
  // Taken before the move into the map. The pointer stays valid as long as the graphics object,
  // since entries are not erased, even on disposal.
  RecordingImage* result = image.get();
  images_[id] = std::move(image);
  return result;
}

base::Result<graphicsdriver::Image*> RecordingGraphics::NewImage(int width, int height) {
  return newImage("NewImage", width, height, false);
}

base::Result<graphicsdriver::Image*> RecordingGraphics::NewScreenFramebufferImage(int width, int height) {
  return newImage("NewScreenFramebufferImage", width, height, true);
}

// Shaders count their ids apart from images, so an image and a shader can both have id 1.
base::Result<graphicsdriver::Shader*> RecordingGraphics::NewShader(std::shared_ptr<const shaderir::Program> program) {
  if (record("NewShader")) return base::Fail(failure_);
  const graphicsdriver::ShaderID id = ++nextShaderID_;
  auto shader = std::make_unique<RecordingShader>(this, id, std::move(program));
  RecordingShader* result = shader.get();
  shaders_[id] = std::move(shader);
  return result;
}

void RecordingGraphics::SetFullscreen(bool) { record("SetFullscreen"); }

void RecordingGraphics::SetTransparent(bool) { record("SetTransparent"); }

base::Result<> RecordingGraphics::SetVertices(std::span<const float> vertices, std::span<const uint16_t> indices) {
  if (record("SetVertices")) return base::Fail(failure_);
  vertexUploads_.push_back({{vertices.begin(), vertices.end()}, {indices.begin(), indices.end()}});
  return {};
}

void RecordingGraphics::SetVsyncEnabled(bool) { record("SetVsyncEnabled"); }

// A pending FailNext, the id counters and the maximum image size stay too, so a test can set up,
// clear and go on with the same objects.
void RecordingGraphics::ClearCalls() {
  calls_.clear();
  draws_.clear();
  vertexUploads_.clear();
  pixelUploads_.clear();
  presents_.clear();
}

// Disposed images are still found; check disposed() to tell them apart.
RecordingImage* RecordingGraphics::ImageByID(graphicsdriver::ImageID id) const {
  const auto it = images_.find(id);
  return it == images_.end() ? nullptr : it->second.get();
}

RecordingShader* RecordingGraphics::ShaderByID(graphicsdriver::ShaderID id) const {
  const auto it = shaders_.find(id);
  return it == shaders_.end() ? nullptr : it->second.get();
}

}  // namespace veskel::graphicscommand
