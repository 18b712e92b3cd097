/*
 * Answers device queries from input set by hand. For keys and gamepad buttons the setters only
 * mark what is held, and Tick turns the marks into durations that the queries read, so a change
 * shows only after the next Tick. Mouse buttons, touches and stick axes have no durations and are
 * read as last set.
 */
#include "internal/input/scripted_devices.h"

namespace input {

GamepadID ScriptedDevices::Connect(std::string name, bool standard) {
  // The lowest free id is taken: with pads 0 and 1 connected, disconnecting 0 makes the next call
  // return 0 again.
  GamepadID id = 0;
  while (pads_.contains(id)) id++;
  pads_[id] = Pad{.name = std::move(name), .standard = standard};
  return id;
}

void ScriptedDevices::Disconnect(GamepadID id) { pads_.erase(id); }

// The old duration is saved before it is overwritten, since the just-released queries compare the
// two. A key held for three ticks reads 1, 2, 3; the next tick gives 0 with 3 before it, and the
// one after gives 0 and 0, so a release shows for one tick.
void ScriptedDevices::Tick() {
  for (int k = 0; k < KeyCount; k++) {
    keyPrevDuration_[k] = keyDuration_[k];
    keyDuration_[k] = keysHeld_[k] ? keyDuration_[k] + 1 : 0;
  }
  for (auto& [id, pad] : pads_) {
    for (int b = 0; b < StandardGamepadButtonCount; b++) {
      pad.prevDuration[b] = pad.duration[b];
      pad.duration[b] = pad.held[b] ? pad.duration[b] + 1 : 0;
    }
  }
}

bool ScriptedDevices::IsKeyPressed(Key key) const { return keyDuration_[key] > 0; }
int64_t ScriptedDevices::KeyPressDuration(Key key) const { return keyDuration_[key]; }
bool ScriptedDevices::IsKeyJustReleased(Key key) const { return keyDuration_[key] == 0 && keyPrevDuration_[key] > 0; }
bool ScriptedDevices::IsMouseButtonPressed(MouseButton button) const { return mouseHeld_[button]; }

std::vector<TouchID> ScriptedDevices::TouchIDs() const {
  std::vector<TouchID> ids;
  for (const auto& t : touches_) ids.push_back(t.first);
  return ids;
}

std::pair<int64_t, int64_t> ScriptedDevices::TouchPosition(TouchID id) const {
  for (const auto& t : touches_) {
    if (t.first == id) return t.second;
  }
  return {0, 0};
}

std::vector<GamepadID> ScriptedDevices::GamepadIDs() const {
  std::vector<GamepadID> ids;
  for (const auto& p : pads_) ids.push_back(p.first);
  return ids;
}

std::string ScriptedDevices::GamepadName(GamepadID id) const {
  auto it = pads_.find(id);
  return it == pads_.end() ? "" : it->second.name;
}

bool ScriptedDevices::IsStandardGamepadLayoutAvailable(GamepadID id) const {
  auto it = pads_.find(id);
  return it != pads_.end() && it->second.standard;
}

double ScriptedDevices::StandardGamepadAxisValue(GamepadID id, StandardGamepadAxis axis) const {
  auto it = pads_.find(id);
  // An unknown id and a pad without the standard layout both read as a centred stick.
  return it == pads_.end() || !it->second.standard ? 0 : it->second.axes[axis];
}

bool ScriptedDevices::IsStandardGamepadButtonPressed(GamepadID id, StandardGamepadButton button) const {
  auto it = pads_.find(id);
  return it != pads_.end() && it->second.duration[button] > 0;
}

int64_t ScriptedDevices::StandardGamepadButtonPressDuration(GamepadID id, StandardGamepadButton button) const {
  auto it = pads_.find(id);
  return it == pads_.end() ? 0 : it->second.duration[button];
}

bool ScriptedDevices::IsStandardGamepadButtonJustReleased(GamepadID id, StandardGamepadButton button) const {
  auto it = pads_.find(id);
  return it != pads_.end() && it->second.duration[button] == 0 && it->second.prevDuration[button] > 0;
}

}  // namespace input
