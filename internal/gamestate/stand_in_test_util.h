// A scripted stand-in of the scene manager and of the rest of the game for
// the tests: every answer is a field the test sets; interpreter variables
// are tables by interpreter id; the log and the random draws are recorded.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "internal/data/project.h"
#include "internal/easymsgpack/hex_test_util.h"
#include "internal/gamestate/evaluator.h"

namespace gamestate::testutil {

class StandInManager : public SceneManager {
 public:
  int64_t ExperimentGroup() const override { return experiment_group; }
  const data::Game* Game() const override { return game; }
  bool HasTag(std::string_view tag) const override { return tags.count(std::string(tag)) > 0; }
  bool InterstitialAdsLoaded() const override { return interstitial; }
  bool IsLandscapeMode() const override { return landscape; }
  Point OffscreenSize() const override { return {}; }
  std::string PlayMode() const override { return play_mode; }
  bool RewardedAdsLoaded() const override { return rewarded; }

  int64_t experiment_group = 0;
  const data::Game* game = nullptr;
  std::set<std::string> tags;
  bool interstitial = false;
  bool landscape = true;
  std::string play_mode = "release";
  bool rewarded = false;
};

class StandInWorld : public World {
 public:
  Point PointerPosition() const override { return pointer; }
  int64_t PressCount() const override { return press_count; }
  int64_t PrevPressCount() const override { return prev_press_count; }
  bool KeyTriggered(std::string_view key) const override { return triggered_keys.count(std::string(key)) > 0; }
  bool KeyPressed(std::string_view key) const override { return pressed_keys.count(std::string(key)) > 0; }
  bool KeyReleased(std::string_view key) const override { return released_keys.count(std::string(key)) > 0; }
  Device LastDevice() const override { return last_device; }
  Point Offset() const override { return offset; }
  Point RecordedOffscreenSize() const override { return offscreen; }
  int64_t CurrentMapID() const override { return map_id; }
  int64_t CurrentRoomID() const override { return room_id; }
  bool IsMainSequenceEventExecuting() const override { return main_sequence_running; }
  bool IsPlayerMovingByUserInput() const override { return player_moving_by_input; }
  bool EventExistsAtPlayer() const override { return event_at_player; }
  std::optional<CharacterView> Character(int64_t map, int64_t room, int64_t event_id) const override {
    looked_up.push_back({map, room, event_id});
    for (const CharacterView& c : characters) {
      if (c.event_id == event_id && (event_id == -1 || (map == map_id && room == room_id))) return c;
    }
    return std::nullopt;
  }
  Point PressedTile() const override { return pressed_tile; }
  int64_t TileTag(int64_t x, int64_t y) const override { return x * 100 + y; }
  int64_t TriggeredPictureID() const override { return triggered_picture; }
  int64_t PressedPictureID() const override { return pressed_picture; }
  int64_t ReleasedPictureID() const override { return released_picture; }
  PointF PicturePosition(int64_t id) const override {
    const auto found = picture_positions.find(id);
    return found == picture_positions.end() ? PointF{} : found->second;
  }
  Point PictureSize(int64_t id) const override { return id == 0 ? Point{} : Point{id * 10, id * 20}; }
  bool IsAnimationPlaying(int64_t id) const override { return playing_animations.count(id) > 0; }
  int64_t AnimationEventValue(int64_t id, std::string_view key) const override {
    const auto found = animation_events.find({id, std::string(key)});
    return found == animation_events.end() ? 0 : found->second;
  }
  base::Result<int64_t> ArgNumberVariableValue(int64_t interpreter, int64_t id) override {
    return Read(args, interpreter, id);
  }
  base::Result<int64_t> LocalNumberVariableValue(int64_t interpreter, int64_t id) override {
    return Read(locals, interpreter, id);
  }
  base::Result<> SetLocalNumberVariableValue(int64_t interpreter, int64_t id, int64_t value) override {
    if (id < 0) return base::Fail("stand-in: local variable %d", id);
    locals[{interpreter, id}] = value;
    return {};
  }
  uint64_t RandomUpTo(uint64_t max) override {
    random_spans.push_back(max);
    if (random_draws.empty()) return 0;
    const uint64_t draw = random_draws.front();
    random_draws.pop_front();
    return draw > max ? max : draw;
  }
  int64_t UnixTime() const override { return clock; }
  void Log(std::string_view line) override { log.emplace_back(line); }

  Point pointer;
  int64_t press_count = 0;
  int64_t prev_press_count = 0;
  std::set<std::string> triggered_keys, pressed_keys, released_keys;
  Device last_device = Device::None;
  Point offset;
  Point offscreen;
  int64_t map_id = 1;
  int64_t room_id = 1;
  bool main_sequence_running = false;
  bool player_moving_by_input = false;
  bool event_at_player = false;
  std::vector<CharacterView> characters;
  mutable std::vector<std::vector<int64_t>> looked_up;
  Point pressed_tile{-1, -1};
  int64_t triggered_picture = 0, pressed_picture = 0, released_picture = 0;
  std::map<int64_t, PointF> picture_positions;
  std::set<int64_t> playing_animations;
  std::map<std::pair<int64_t, std::string>, int64_t> animation_events;
  // (interpreter id, variable id) -> value; a negative id is an error.
  std::map<std::pair<int64_t, int64_t>, int64_t> args, locals;
  std::deque<uint64_t> random_draws;  // answers of RandomUpTo, then 0
  std::vector<uint64_t> random_spans;
  int64_t clock = 0;
  std::vector<std::string> log;

 private:
  static base::Result<int64_t> Read(const std::map<std::pair<int64_t, int64_t>, int64_t>& table, int64_t interpreter,
                                    int64_t id) {
    if (id < 0) return base::Fail("stand-in: interpreter variable %d", id);
    const auto found = table.find({interpreter, id});
    return found == table.end() ? 0 : found->second;
  }
};

// The game's own records and the stand-ins, wired to one Evaluator.
struct Fixture {
  variables::Variables variables;
  items::Items items;
  hints::Hints hints;
  StandInWorld world;
  StandInManager manager;
  Evaluator rules{variables, items, hints, world};
};

}  // namespace gamestate::testutil
