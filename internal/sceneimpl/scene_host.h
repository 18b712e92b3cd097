// SceneHost: what the game's own scenes (the initial scene, the logo, the
// title and the map scene) are made with: the host of the games they run,
// the widgets' services and typed characters, the audio manager's stop,
// the storage layer's second reading of a saved progress that does not
// decode, and the portrait settings scenes the portrait title leads to. Everything it points at
// outlives the scenes; the program's own is ProgramScenes
// (program_scenes.h), a test's is made of stand-ins.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "base/error.h"

namespace debug {
class Typing;
}

namespace gamestate {
struct GameHost;
}

namespace input {
class State;
}

namespace ui {
class Clock;
class LocalizedImages;
class Random;
}  // namespace ui

namespace ui2 {
class ImageSource;
class SoundPlayer;
}  // namespace ui2

namespace sceneimpl {

struct Services;

using ProgressBytes = std::vector<uint8_t>;
// Whether a saved progress is whole: the game's own reading of it.
using ProgressCheck = std::function<base::Result<>(std::span<const uint8_t> bytes)>;

struct SceneHost {
  // What every game is made with (its asset store, input, interpreters).
  const gamestate::GameHost* Game = nullptr;
  input::State* Input = nullptr;
  // The interface sounds, played at volume 1, and the widgets' images.
  ui2::SoundPlayer* Sound = nullptr;
  ui2::ImageSource* Images = nullptr;
  // The characters typed this tick, for the developer panels' number
  // entry (map_scene.h).
  debug::Typing* Typed = nullptr;
  // The portrait widgets' random source, wall clock and localised images.
  ui::Random* Random = nullptr;
  ui::Clock* Clock = nullptr;
  ui::LocalizedImages* Pictures = nullptr;
  // Stops the game's music and sound effects.
  std::function<void()> StopAudio;
  // Reads the stored progress again through the check: a file that fails
  // it is kept aside and its backup, when that passes, takes its place.
  // None when neither is usable.
  std::function<std::optional<ProgressBytes>(const ProgressCheck& check)> ReloadProgress;
  // The stored progress refused in play (`refused`, the bytes resumed):
  // kept aside, and its backup taken as ReloadProgress takes it, unless it
  // holds the same bytes; a refused backup is kept aside too. None when no
  // backup is usable.
  std::function<std::optional<ProgressBytes>(std::span<const uint8_t> refused, const ProgressCheck& check)>
      RefuseProgress;
  // The portrait settings scenes' services; none where no portrait layout
  // is reached (their button then does nothing).
  const Services* Portrait = nullptr;
};

}  // namespace sceneimpl
