/*
 * Stands in for the game and its files in animation tests. What an animation asks for is answered
 * from values the test fills in, and what it causes is appended in call order to vectors the test
 * can compare. The JSON builders nest: ImageTimeline's text goes into Layer, Layer's into
 * Document, and Document's into TestStore::Set under an id.
 */
#include "internal/animation/testing/scripted_game.h"

#include <gtest/gtest.h>

#include "internal/lang/lang.h"

namespace animation {

std::optional<Point> ScriptedGame::CharacterInCurrentRoom(int64_t eventID) {
  auto it = characters.find(eventID);
  if (it == characters.end()) return std::nullopt;
  return it->second;
}

// An unknown picture gives a default Point, while an unknown character gives nullopt, so a test
// can play out a character's absence but not a picture's.
Point ScriptedGame::PicturePosition(int64_t pictureID) {
  auto it = pictures.find(pictureID);
  return it == pictures.end() ? Point{} : it->second;
}

void ScriptedGame::SetAnimationEventValue(int64_t animationID, std::string_view key, int64_t value) {
  eventValues.push_back({animationID, std::string(key), value});
}

void ScriptedGame::StartShaking(int64_t power, int64_t speed, int64_t count, std::string_view direction) {
  shakes.push_back({power, speed, count, std::string(direction)});
}

void ScriptedGame::PlaySE(const std::string& name, double volume) { sounds.push_back({name, volume}); }

TestStore::TestStore() { lang::Set(languagetag::Language::MustParse("en")); }

void TestStore::Set(const std::map<std::string, std::string>& documents, assets::Archive more) {
  // The id "still" becomes "animations/still.json" and replaces an entry of that path in `more`.
  for (const auto& [id, text] : documents) more["animations/" + id + ".json"] = assets::Bytes(text.begin(), text.end());
  ASSERT_TRUE(store_.Set(std::move(more), {}));
}

AnimationPosition Position(std::string type, int64_t x, int64_t y, int64_t id, bool attach) {
  AnimationPosition p;
  p.Type = std::move(type);
  p.X = x;
  p.Y = y;
  p.ID = id;
  p.Attach = attach;
  return p;
}

std::string Layer(const std::string& timelines, int64_t priority) {
  return R"({"priority": )" + std::to_string(priority) + R"(, "timelines": [)" + timelines + "]}";
}

std::string Document(const std::string& layers, const std::string& events) {
  return R"({"layers": [)" + layers + R"(], "events": [)" + events + "]}";
}

std::string ImageTimeline(const std::string& name, const std::string& image, int64_t frames, int64_t alpha) {
  const std::string a = std::to_string(alpha);
  // The text is inserted without escaping, so names and ids must not contain quotes or
  // backslashes.
  return R"({"name": ")" + name + R"(", "alpha": [{"frameNo": 0, "value": )" + a +
         R"(, "tween": "fix"}, {"frameNo": )" + std::to_string(frames) + R"(, "value": )" + a +
         R"(, "tween": "fix"}], "source": [{"frameNo": 0, "type": "Image", "id": ")" + image + R"("}]})";
}

}  // namespace animation
