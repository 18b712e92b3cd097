// Tests only: a scripted game for the camera, with characters by event id
// and animation nodes by animation id and name.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "internal/assets/assets.h"
#include "internal/camera/camera.h"
#include "internal/character/character.h"

namespace camera::testing {

class ScriptedGame : public Game {
 public:
  character::Character& Add(character::Character c) {
    const int64_t id = c.EventID();
    return characters.insert_or_assign(id, std::move(c)).first->second;
  }

  NodePosition AnimationNodePosition(int64_t animationID, std::string_view nodeName) override {
    auto it = nodes.find({animationID, std::string(nodeName)});
    if (it == nodes.end()) return {};
    return {it->second.first, it->second.second, true};
  }
  const character::Character* CharacterInCurrentRoom(int64_t eventID) override {
    auto it = characters.find(eventID);
    return it == characters.end() ? nullptr : &it->second;
  }

  assets::Store store;
  std::map<int64_t, character::Character> characters;
  std::map<std::pair<int64_t, std::string>, std::pair<double, double>> nodes;
};

}  // namespace camera::testing
