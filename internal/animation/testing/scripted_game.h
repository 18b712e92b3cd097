// Test support: a game the animation manager plays in, answering from
// tables and recording what the animations ask of it, and the store of a
// test's animation files.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/animation/animations.h"
#include "internal/assets/assets.h"
#include "internal/effectrand/effectrand.h"
#include "internal/input/scripted_devices.h"

namespace animation {

class ScriptedGame final : public GameState, public SoundPlayer {
 public:
  std::map<int64_t, Point> characters;  // foot points by event id
  std::map<int64_t, Point> pictures;
  Point offset;
  Size screen{320, 240};

  struct EventValue {
    int64_t animationID = 0;
    std::string key;
    int64_t value = 0;
    friend bool operator==(const EventValue&, const EventValue&) = default;
  };
  std::vector<EventValue> eventValues;
  struct Shake {
    int64_t power = 0, speed = 0, count = 0;
    std::string direction;
    friend bool operator==(const Shake&, const Shake&) = default;
  };
  std::vector<Shake> shakes;
  struct Sound {
    std::string name;
    double volume = 0;
    friend bool operator==(const Sound&, const Sound&) = default;
  };
  std::vector<Sound> sounds;
  // The generator the manager's emitted animations draw from.
  effectrand::Generator effects;

  std::optional<Point> CharacterInCurrentRoom(int64_t eventID) override;
  Point Offset() override { return offset; }
  Point PicturePosition(int64_t pictureID) override;
  Size ScreenSize() override { return screen; }
  void SetAnimationEventValue(int64_t animationID, std::string_view key, int64_t value) override;
  void StartShaking(int64_t power, int64_t speed, int64_t count, std::string_view direction) override;
  void PlaySE(const std::string& name, double volume) override;
};

// An asset store over a scripted input state, in English, whose archive is
// filled by the test.
class TestStore {
 public:
  TestStore();
  // Replaces the archive; documents by id ("animations/" + id + ".json").
  void Set(const std::map<std::string, std::string>& documents, assets::Archive more = {});

  assets::Store& store() { return store_; }

 private:
  input::ScriptedDevices devices_;
  input::State input_{&devices_};
  assets::Store store_{&input_};
};

// A position of the kind at (x, y) with the id, as the interpreter hands
// it over.
AnimationPosition Position(std::string type, int64_t x = 0, int64_t y = 0, int64_t id = 0, bool attach = false);

// A layer of `timelines` (the JSON text of the list's elements) and a
// document of `layers` and `events` (likewise).
std::string Layer(const std::string& timelines, int64_t priority = 0);
std::string Document(const std::string& layers, const std::string& events = "");
// A timeline that shows the image id's cell from frame 0 and holds its
// alpha at `alpha` (0 to 255) until `frames`.
std::string ImageTimeline(const std::string& name, const std::string& image, int64_t frames, int64_t alpha = 255);

}  // namespace animation
