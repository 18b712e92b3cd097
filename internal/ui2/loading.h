// Loading: the waiting indicator that the scene manager shows while it
// waits for an answer from the platform. From its 12th update on it draws
// the built-in strip "loading" frame by frame, each frame for 5 updates, at
// three times its size in the middle of the screen, without dimming.
#pragma once

#include <cstdint>

namespace ui2 {

class Canvas;
class ImageSource;

inline constexpr int64_t LoadingDelay = 12;
inline constexpr int64_t LoadingFrameUpdates = 5;
inline constexpr double LoadingScale = 3;

class Loading {
 public:
  explicit Loading(ImageSource& images) : images_(&images) {}

  void Update() { count_++; }
  int64_t Count() const { return count_; }
  // For an owner that counts the waiting ticks itself.
  void SetCount(int64_t count) { count_ = count; }
  void Draw(Canvas& target) const;

 private:
  ImageSource* images_;
  int64_t count_ = 0;
};

}  // namespace ui2
