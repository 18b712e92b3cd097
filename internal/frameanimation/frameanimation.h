// FrameAnimation: a map layer image (a room's background or foreground) that
// is a frame strip: equal frames side by side in one asset image, whose
// frame size and repeat type its file name carries ("sky_160_96_loop.png").
// It steps to the next frame once a second, looping or going back and
// forth, and draws the current frame with its bottom edge on a given line,
// through a custom shader effect when the layer has one. An image without
// size information, or whose frame width is 0 or wider than the image, is
// one frame of the whole image.
//
//   frameanimation::FrameAnimation layer(store, shaders, "backgrounds", "sky", data::Shader{});
//   if (auto err = layer.Update(); !err) ...   // once per tick
//   layer.Draw(*mapImage, 0, roomHeight);      // bottom edge on roomHeight
//
// Not saved; frame-loop thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "internal/shader/shader.h"

namespace assets {
class Store;
}  // namespace assets

namespace veskel {
class Image;
}  // namespace veskel

namespace frameanimation {

// Ticks between two frames.
inline constexpr int64_t FrameInterval = 60;

class FrameAnimation {
 public:
  // The image is `category` + "/" + `filename` in the asset store; a
  // shader effect is made for a record with a name. The store and the
  // shader table must outlive the animation.
  FrameAnimation(assets::Store& store, shader::Shaders& shaders, std::string category, std::string filename,
                 const data::Shader& shader);

  // One tick: the shader effect's, then the strip's step. A shader error,
  // or an image the store does not have, is returned and the strip does
  // not step.
  base::Result<> Update();
  // Draws the current frame at (x, y - its height), nothing for an image
  // the store does not have: the frames are cut at the first draw from the
  // image of the language of that moment.
  void Draw(veskel::Image& dst, int64_t x, int64_t y);

  int64_t Frame() const { return frame_; }

 private:
  std::string Key() const;

  assets::Store* store_;
  shader::Shaders* shaders_;
  std::string category_;
  std::string filename_;
  int64_t frame_ = 0;
  int64_t animationCount_ = 0;
  int64_t animationDir_ = 1;
  std::vector<std::shared_ptr<veskel::Image>> subImages_;
  std::optional<shader::Shader> shader_;
};

}  // namespace frameanimation
