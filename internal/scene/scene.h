// What the scene manager drives and what it is handed: a Scene (updated
// once per tick and drawn once per frame while it is current), the task
// poster through which background work gets back onto the frame-loop
// thread, the local storage, and the flags of this package.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "internal/news/services.h"

namespace veskel {
class Image;
}

namespace scene {

class Manager;

class Scene {
 public:
  virtual ~Scene() = default;
  // Whether a queued news popup may open over this scene now.
  virtual bool CanShowNewsPopup(bool forTitle) const = 0;
  virtual void Draw(veskel::Image& screen) = 0;
  // The offscreen size changed.
  virtual void Resize(int64_t width, int64_t height) = 0;
  // One tick; an error ends the run.
  virtual base::Result<> Update(Manager& manager) = 0;
};

// The shell's poster of tasks onto the frame loop and its key-value
// storage, which the news service runs on too.
using news::LocalStorage;
using news::TaskPoster;

// "regular termination": what Update returns when the program is to end
// normally. It is the engine's own, which ends the run loop without an
// error.
const base::Error& RegularTermination();

// The flags of this package, registered on the program's flag set the
// first time this is called: "quickplay" (the initial scene is a new game)
// and "playmode" (default "release").
void RegisterFlags();
struct Flags {
  bool QuickPlay = false;
  std::string PlayMode = "release";
};
// Their values once the command line is parsed (the defaults before).
Flags ParsedFlags();

}  // namespace scene
