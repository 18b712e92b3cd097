/*
 * Makes an image's GL objects on demand, moves its pixels in and out, and releases it. The
 * viewport, the stencil and read-back first go through EnsureFramebuffer, so they can dereference
 * framebuffer_ once it succeeds. Uploads go to the texture instead and share the driver's
 * drawCalled_ flag with its draws.
 */
#include "base/fatal.h"
#include "veskel/internal/graphicsdriver/opengl/graphics.h"

namespace veskel::graphicsdriver::opengl {

Image::Image(ImageID id, Graphics& graphics, TextureNative texture, int width, int height, int framebufferWidth,
             int framebufferHeight, bool screen)
    : id_(id),
      graphics_(graphics),
      texture_(texture),
      width_(width),
      height_(height),
      framebufferWidth_(framebufferWidth),
      framebufferHeight_(framebufferHeight),
      screen_(screen) {}

void Image::Dispose() {
  Context& context = graphics_.context_;
  // The screen's record holds the context's own default framebuffer, which the image does not own
  // and must not delete.
  if (framebuffer_ && framebuffer_->Native != context.ScreenFramebuffer()) {
    context.DeleteFramebuffer(framebuffer_->Native);
  }
  if (texture_ != invalidTexture) context.DeleteTexture(texture_);
  if (stencil_ != 0) context.DeleteRenderbuffer(stencil_);
  // Destroys this image.
  const ImageID id = id_;
  // The key is a local copy because erase takes it by reference and destroys the object holding
  // id_. No member may be touched after this.
  graphics_.images_.erase(id);
}

bool Image::IsInvalidated() { base::Fatal("opengl: isTexture is not implemented"); }

base::Result<> Image::EnsureFramebuffer() {
  if (framebuffer_) return {};
  if (screen_) {
    framebuffer_ = std::make_unique<Framebuffer>(
        Framebuffer{graphics_.context_.ScreenFramebuffer(), framebufferWidth_, framebufferHeight_});
    return {};
  }
  base::Result<FramebufferNative> f = graphics_.context_.NewFramebuffer(texture_);
  // framebuffer_ stays null on failure, so the next call tries again.
  if (!f) return std::unexpected(f.error());
  framebuffer_ = std::make_unique<Framebuffer>(Framebuffer{*f, framebufferWidth_, framebufferHeight_});
  return {};
}

base::Result<> Image::SetViewport() {
  if (base::Result<> r = EnsureFramebuffer(); !r) return r;
  graphics_.context_.SetViewport(*framebuffer_);
  return {};
}

base::Result<> Image::EnsureStencilBuffer() {
  if (stencil_ != 0) return {};
  // The renderbuffer takes its size from the framebuffer record, and EXT framebuffers need
  // attachments of equal size.
  if (base::Result<> r = EnsureFramebuffer(); !r) return r;
  Context& context = graphics_.context_;
  base::Result<RenderbufferNative> r =
      context.NewRenderbuffer(static_cast<int32_t>(framebuffer_->Width), static_cast<int32_t>(framebuffer_->Height));
  if (!r) return std::unexpected(r.error());
  stencil_ = *r;
  return context.BindStencilBuffer(framebuffer_->Native, stencil_);
}

base::Result<> Image::ReadPixels(std::span<uint8_t> buf) {
  if (base::Result<> r = EnsureFramebuffer(); !r) return r;
  graphics_.context_.FramebufferPixels(buf, *framebuffer_, width_, height_);
  return {};
}

base::Result<> Image::ReplacePixels(std::span<const ReplacePixelsArgs> args) {
  if (screen_) return base::Fail("opengl: ReplacePixels cannot be called on the screen");
  if (args.empty()) return {};
  // Draws queued before reading this texture must see its old contents.
  if (graphics_.drawCalled_) graphics_.context_.GL().Flush();
  // Further uploads before the next draw then skip the flush.
  graphics_.drawCalled_ = false;
  graphics_.context_.TexSubImage2D(texture_, args);
  return {};
}

}  // namespace veskel::graphicsdriver::opengl
