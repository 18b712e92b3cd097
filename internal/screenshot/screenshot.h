// screenshot: share images. The scene manager's running scene is drawn into
// an off-screen image of each requested size and interface language in
// turn and encoded as PNG: for each shot the job hands the manager a pseudo
// screen of the shot's size and switches the language, lets the scene be
// drawn there once, and dumps the second frame drawn after the set-up. One
// update after the last dump the real screen and the language in force when
// the job was made are back.
//
//   screenshot::Screenshot job({{480, 1040}}, {lang::Get()});
//   // each update:  job.Update(manager);
//   // each frame, after drawing:  if (auto shot = job.TryDump(); shot && *shot) Share((*shot)->PNG);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/error.h"
#include "internal/languagetag/languagetag.h"

namespace veskel {
class Image;
}

namespace screenshot {

struct Size {
  int64_t Width = 0;
  int64_t Height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// What the job needs of the scene manager.
class SceneManager {
 public:
  virtual ~SceneManager() = default;
  // Draw to the real screen again.
  virtual void ResetPseudoScreen() = 0;
  // Switches the interface language; answers the one in force.
  virtual languagetag::Language SetLanguage(const languagetag::Language& lang) = 0;
  // Draw the scenes into this image instead of the screen.
  virtual void SetPseudoScreen(std::shared_ptr<veskel::Image> image) = 0;
};

struct Shot {
  std::vector<uint8_t> PNG;
  int64_t Width = 0;
  int64_t Height = 0;
  languagetag::Language Lang;
};

class Screenshot {
 public:
  // One shot for every pair, sizes outer and languages inner. The language
  // to restore is the interface language now.
  Screenshot(const std::vector<Size>& sizes, const std::vector<languagetag::Language>& langs);
  ~Screenshot();
  Screenshot(const Screenshot&) = delete;
  Screenshot& operator=(const Screenshot&) = delete;

  // Once per update, before that frame is drawn.
  void Update(SceneManager& sceneManager);
  // After the frame has been drawn into the pseudo screen: the shot, once
  // the scene has been drawn in its size and language at least once before;
  // nothing otherwise. An encoding error keeps the shot pending.
  base::Result<std::optional<Shot>> TryDump();
  bool IsFinished() const { return finished_; }

 private:
  struct Pending {
    screenshot::Size Size;
    languagetag::Language Lang;
    // Tells two pending shots of equal size and language apart.
    int64_t Serial = 0;
  };
  std::vector<Pending> screenshots_;
  std::optional<int64_t> currentScreenshot_;
  int64_t screenshotCount_ = 0;
  languagetag::Language origLang_;
  bool finished_ = false;
  std::shared_ptr<veskel::Image> pseudoScreen_;
};

// The image's pixels as a PNG file (8-bit RGBA, not premultiplied).
base::Result<std::vector<uint8_t>> EncodePNG(const veskel::Image& image);

}  // namespace screenshot
