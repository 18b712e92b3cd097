// Tests only: the effect commands run by real interpreters in a real game
// (its pictures, animations, screen, camera and weather), over the game
// fixture's host with the interpreter pool as its factory, within one
// frame of the engine (one game at a time). The room holds
// the player at (2, 3) and event 4 at (5, 5); the assets hold picture
// images and animation documents; the project has texts and message
// styles. Commands are built in code and run on an interpreter of event 4
// in the main set, with a mark (game variable 1 set to 1) after them, so a
// test sees in which tick the command moved on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/animation/animations.h"
#include "internal/assets/testing/png_writer.h"
#include "internal/data/command.h"
#include "internal/data/flow_args.h"
#include "internal/data/uuid.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/value.h"
#include "internal/easymsgpack/writer.h"
#include "internal/gamestate/game.h"
#include "internal/gamestate/game_test_util.h"
#include "internal/gamestate/interpreter_pool.h"
#include "internal/gamestate/interpreter_test_util.h"
#include "internal/gamestate/project_test_util.h"
#include "internal/gamestate/services.h"
#include "internal/interpolation/interpolation.h"
#include "veskel/glframe/glframe.h"

namespace gamestate::testutil {

// The variable that the mark after a test's commands sets to 1.
inline constexpr int64_t MarkVariable = 1;

// The text id n (its last byte) in the 36-character form.
inline std::string TextKey(int n) {
  char key[37];
  std::snprintf(key, sizeof key, "00000000-0000-0000-0000-0000000000%02x", n);
  return key;
}

// The text id n.
inline data::UUID TextID(int n) {
  data::UUID::Bytes bytes{};
  bytes[15] = static_cast<uint8_t>(n);
  return data::UUID(bytes);
}

inline data::Command WaitCommand(int64_t ticks) {
  data::CommandArgsWait args;
  args.Time = ticks;
  return Command(data::CommandNameWait, args);
}

// An animation document: one layer whose timeline stays shown until
// `frames` (document frames; 0.49 of them pass per tick at speed 1).
inline std::string HeldAnimation(int64_t frames) {
  const std::string f = std::to_string(frames);
  return R"({"layers": [{"priority": 0, "timelines": [{"name": "body", "alpha": [{"frameNo": 0, "value": 255,)"
         R"( "tween": "fix"}, {"frameNo": )" +
         f + R"(, "value": 255, "tween": "fix"}]}]}], "events": []})";
}

// As ReadValue, but integer map keys (the snapshots') become their
// decimal texts.
inline base::Result<> ReadLoose(easymsgpack::Reader& reader, easymsgpack::Value& out) {
  base::Result<uint8_t> code = reader.PeekCode();
  if (!code) return base::Fail(code.error());
  const bool map = (*code & 0xf0) == 0x80 || *code == 0xde || *code == 0xdf;
  const bool array = (*code & 0xf0) == 0x90 || *code == 0xdc || *code == 0xdd;
  if (!map && !array) return easymsgpack::ReadValue(reader, out);
  base::Result<int64_t> length = map ? reader.ReadMapLen() : reader.ReadArrayLen();
  if (!length) return base::Fail(length.error());
  easymsgpack::Value::Map entries;
  easymsgpack::Value::Array elements;
  for (int64_t i = 0; i < *length; ++i) {
    easymsgpack::Value key, value;
    if (map) {
      if (base::Result<> read = ReadLoose(reader, key); !read) return read;
    }
    if (base::Result<> read = ReadLoose(reader, value); !read) return read;
    if (!map) {
      elements.push_back(std::move(value));
    } else if (const std::string* text = key.Get<std::string>()) {
      entries.emplace_back(*text, std::move(value));
    } else {
      entries.emplace_back(std::to_string(easymsgpack::InterfaceToInt(key).first), std::move(value));
    }
  }
  if (map) {
    out = std::move(entries);
  } else {
    out = std::move(elements);
  }
  return {};
}

class EffectGame {
 public:
  // The engine's images are made and changed within a frame; the game lives
  // in one (the package's tests share one GL environment, map_draw_test.cpp).
  veskel::glframe::Frame Frame;

  // `entries` add to the project's game record or replace its entries
  // (texts, message styles, maps).
  explicit EffectGame(std::vector<std::pair<std::string, V>> entries = {}) {
    assets::Archive archive;
    archive["images/pictures/sign.png"] = assets::SolidPNG(8, 4, {200, 100, 50, 255});
    archive["images/pictures/board.png"] = assets::SolidPNG(6, 6, {10, 20, 30, 255});
    archive["images/characters/talk_16_16.png"] = assets::SolidPNG(48, 64, {0, 200, 0, 255});
    archive["images/backgrounds/dusk.png"] = assets::SolidPNG(8, 8, {40, 20, 60, 255});
    archive["images/foregrounds/fog.png"] = assets::SolidPNG(8, 8, {200, 200, 200, 128});
    for (const auto& [id, frames] : {std::pair{"spark", 10}, std::pair{"glow", 40}}) {
      const std::string text = HeldAnimation(frames);
      archive[std::string("animations/") + id + ".json"] = assets::Bytes(text.begin(), text.end());
    }
    EXPECT_TRUE(Fixture.Store.Set(std::move(archive), {}));
    V game =
        Object({{"system", SystemValue(1, 2, 3)},
                {"maps", List({MapValue(1, {RoomValue(1, 20, 15, {EventValue(4, 5, 5, {PageValue("none")})})})})}});
    V::Map& fields = std::get<V::Map>(game.data());
    for (auto& [key, value] : entries) {
      auto same = std::find_if(fields.begin(), fields.end(), [&](const auto& field) { return field.first == key; });
      if (same != fields.end()) {
        same->second = std::move(value);
      } else {
        fields.emplace_back(std::move(key), std::move(value));
      }
    }
    Project = ReadTestProject(game);
    Fixture.host.Interpreters = &Pool;
    Fixture.Manager.Project = Project->Game.get();
    Root = Game::NewGame(*Project->Game, Fixture.host);
    Tick();
  }

  Services& S() { return Root->Services(); }

  // Runs the commands, then the mark, on a new interpreter of the event in
  // the main set; it takes its first step in the next tick. Its id.
  InterpreterID Run(data::CommandList commands, int64_t eventID = 4) {
    commands.push_back(SetVariableCommand(MarkVariable, "=", 1));
    base::Result<std::unique_ptr<InterpreterInterface>> made =
        Pool.NewInterpreter(Fixture.Manager, S(), {1, 1, eventID, 0, SharedCommands(std::move(commands)), nullptr, {}});
    EXPECT_TRUE(made) << (made ? "" : made.error().String());
    if (!made) return 0;
    const InterpreterID id = (*made)->ID();
    Last = made->get();
    S().Map.AddInterpreter(*std::move(made));
    return id;
  }
  void Tick() {
    base::Result<> ticked = Root->Update(Fixture.Manager, false, false, 0);
    ASSERT_TRUE(ticked) << ticked.error().String();
  }
  // What a tick ends with: the text of its error, "stopped: " and the text
  // of a stop of the program, or "ticked".
  std::string OutcomeOfTick() {
    try {
      base::Result<> ticked = Root->Update(Fixture.Manager, false, false, 0);
      return ticked ? "ticked" : ticked.error().Message();
    } catch (const base::Panic& panic) {
      return "stopped: " + panic.message();
    }
  }
  // Whether the commands before the mark have moved on.
  bool Marked() { return Variable(MarkVariable) == 1; }
  int64_t Variable(int64_t id) { return *S().Variables.VariableValue(id); }
  // Ticks until the mark is set, the first tick counting 0; -1 when it is
  // not set within `limit` ticks.
  int64_t TicksUntilMarked(int64_t limit = 200) {
    for (int64_t tick = 0; tick < limit; ++tick) {
      Tick();
      if (Marked()) return tick;
    }
    return -1;
  }

  // The saved game, or one of its records, as a value.
  easymsgpack::Value Saved() {
    easymsgpack::Writer writer;
    EXPECT_TRUE(Root->EncodeMsgpack(writer));
    return Read(writer);
  }
  easymsgpack::Value SavedPictures() {
    easymsgpack::Writer writer;
    EXPECT_TRUE(Root->Pictures().EncodeMsgpack(writer));
    return Read(writer);
  }
  // The saved picture under id; nil when there is none.
  easymsgpack::Value SavedPicture(int64_t id) {
    const easymsgpack::Value saved = SavedPictures();
    const auto* list = saved.Find("pictures")->Get<easymsgpack::Value::Array>();
    if (list == nullptr || id < 0 || static_cast<size_t>(id) >= list->size()) return {};
    return (*list)[static_cast<size_t>(id)];
  }
  // The saved form of the interpreter Run made last (while it runs).
  easymsgpack::Value SavedInterpreter() {
    easymsgpack::Writer writer;
    EXPECT_TRUE(Last->EncodeMsgpack(writer));
    return Read(writer);
  }
  const animation::Animation* Animation(int64_t id) { return Root->Animations().Find(id); }

  GameFixture Fixture;
  InterpreterPool Pool;
  std::unique_ptr<data::Project> Project;
  std::unique_ptr<Game> Root;
  InterpreterInterface* Last = nullptr;

 private:
  static easymsgpack::Value Read(const easymsgpack::Writer& writer) {
    easymsgpack::Reader reader(writer.bytes());
    easymsgpack::Value value;
    EXPECT_TRUE(ReadLoose(reader, value));
    return value;
  }
};

// A fixture with a game of the entries. The engine's frame is opened once at
// a time, so a test's other games replace it (Fresh); `game` then names the
// newest.
class EffectGameTest : public ::testing::Test {
 protected:
  explicit EffectGameTest(std::vector<std::pair<std::string, V>> entries = {})
      : current_(std::in_place, std::move(entries)) {}
  EffectGame& Fresh(std::vector<std::pair<std::string, V>> entries = {}) {
    current_.reset();
    return current_.emplace(std::move(entries));
  }

 private:
  std::optional<EffectGame> current_;

 protected:
  EffectGame& game = *current_;
};

// The value under a path of keys; null when one is missing.
inline const easymsgpack::Value* At(const easymsgpack::Value& value, std::initializer_list<std::string_view> path) {
  const easymsgpack::Value* at = &value;
  for (std::string_view key : path) {
    if (at == nullptr) return nullptr;
    at = at->Find(key);
  }
  return at;
}

// The number under a path of keys in a saved value; NaN when it is missing.
inline double Number(const easymsgpack::Value& value, std::initializer_list<std::string_view> path) {
  const easymsgpack::Value* at = At(value, path);
  if (at == nullptr) return std::nan("");
  if (const double* d = at->Get<double>()) return *d;
  const auto [n, ok] = easymsgpack::InterfaceToInt(*at);
  return ok ? static_cast<double>(n) : std::nan("");
}

// A text under a path of keys; empty when missing.
inline std::string Text(const easymsgpack::Value& value, std::initializer_list<std::string_view> path) {
  const easymsgpack::Value* at = At(value, path);
  const std::string* text = at ? at->Get<std::string>() : nullptr;
  return text ? *text : std::string();
}

// The tween value saved under a path of keys, read back by its own reader.
inline interpolation::I Tween(const easymsgpack::Value& value, std::initializer_list<std::string_view> path) {
  interpolation::I tween = interpolation::New(std::nan(""));
  const easymsgpack::Value* at = At(value, path);
  if (at == nullptr) return tween;
  easymsgpack::Writer writer;
  easymsgpack::WriteValue(writer, *at);
  easymsgpack::Reader reader(writer.bytes());
  EXPECT_TRUE(tween.DecodeMsgpack(reader));
  return tween;
}

}  // namespace gamestate::testutil
