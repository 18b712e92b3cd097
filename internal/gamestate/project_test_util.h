// Tests, benchmarks and the tick runner's tests only: small projects written
// as MessagePack values and read by the project's own reader, so that maps
// and events are decoded on first use as in a real game.
//
//   auto project = testutil::ReadTestProject(testutil::Object({{"maps", testutil::List({
//       testutil::MapValue(1, {testutil::RoomValue(1, 10, 8, {testutil::EventValue(3, 2, 2, {page})})})})}}));
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "internal/data/command.h"
#include "internal/data/project.h"
#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/value.h"
#include "internal/easymsgpack/writer.h"

namespace gamestate::testutil {

using V = easymsgpack::Value;

inline V Object(std::initializer_list<std::pair<std::string, V>> entries) {
  V::Map map;
  for (const auto& [key, value] : entries) map.emplace_back(key, value);
  return map;
}

inline V List(std::vector<V> values) {
  V::Array array;
  for (V& value : values) array.push_back(std::move(value));
  return array;
}

// A map or an array with one more entry.
inline V With(V object, std::string key, V value) {
  std::get<V::Map>(object.data()).emplace_back(std::move(key), std::move(value));
  return object;
}

// One command without arguments or branches.
inline V CommandValue(std::string name, V args = V()) {
  return Object({{"name", std::move(name)}, {"args", std::move(args)}, {"branches", List({})}, {"isFolded", false}});
}

// A "switch" condition: switch `id` is on.
inline V SwitchOn(int64_t id) {
  return Object({{"type", "switch"}, {"id", id}, {"comp", "=="}, {"valueType", "constant"}, {"value", true}});
}

// A page with the trigger, its conditions and `commands` "nop" commands,
// priority "middle", speed 3, opaque.
inline V PageValue(std::string trigger, std::vector<V> conditions = {}, int commands = 1, V route = V()) {
  std::vector<V> list;
  for (int i = 0; i < commands; ++i) list.push_back(CommandValue("nop"));
  return Object({{"conditions", List(std::move(conditions))},
                 {"priority", "middle"},
                 {"speed", int64_t{3}},
                 {"opacity", int64_t{255}},
                 {"dir", int64_t{2}},
                 {"trigger", std::move(trigger)},
                 {"route", std::move(route)},
                 {"commands", List(std::move(list))}});
}

// A command list as the project holds it: written by the commands' own
// writer, read back as a value of the project's tree.
inline V CommandsValue(const data::CommandList& commands) {
  base::Result<std::string> bytes = easymsgpack::Marshal(commands);
  EXPECT_TRUE(bytes);
  V value;
  EXPECT_TRUE(easymsgpack::Unmarshal(*bytes, value));
  return value;
}

// PageValue's page running `commands`.
inline V PageRunning(std::string trigger, const data::CommandList& commands) {
  V page = PageValue(std::move(trigger), {}, 0);
  for (auto& [key, value] : std::get<V::Map>(page.data())) {
    if (key == "commands") value = CommandsValue(commands);
  }
  return page;
}

// A page's own route of `steps` one-tile moves right.
inline V RouteValue(int steps, bool repeat = false) {
  std::vector<V> moves;
  for (int i = 0; i < steps; ++i) {
    moves.push_back(CommandValue(
        "move_character",
        Object({{"type", "direction"}, {"dir", int64_t{1}}, {"distance", int64_t{1}}, {"valueType", "constant"}})));
  }
  return Object({{"eventId", int64_t{0}}, {"eventIdValueType", "constant"}, {"repeat", repeat},
                 {"skip", false}, {"wait", false}, {"internal", false}, {"commands", List(std::move(moves))}});
}

inline V EventValue(int64_t id, int64_t x, int64_t y, std::vector<V> pages) {
  return Object({{"id", id}, {"x", x}, {"y", y}, {"pages", List(std::move(pages))}});
}

inline V RoomValue(int64_t id, int64_t width, int64_t height, std::vector<V> events) {
  return Object({{"id", id},
                 {"name", "room " + std::to_string(id)},
                 {"width", width},
                 {"height", height},
                 {"layoutMode", "fix_center"},
                 {"events", List(std::move(events))}});
}

inline V MapValue(int64_t id, std::vector<V> rooms) {
  return Object({{"id", id}, {"name", "map " + std::to_string(id)}, {"rooms", List(std::move(rooms))}});
}

// A system record whose new game starts at (x, y) of room `room`.
inline V SystemValue(int64_t room, int64_t x, int64_t y) {
  return Object({{"player", Object({{"image", ""}, {"imageType", "character"}, {"mapId", int64_t{1}},
                                    {"roomId", room}, {"x", x}, {"y", y}})},
                 {"defaultInputMode", "tap"}});
}

// The bytes of "project.msgpack" of the game record.
inline std::string ProjectBytes(const V& game) {
  easymsgpack::Writer writer;
  easymsgpack::WriteValue(writer, Object({{"version", int64_t{3}}, {"data", game}}));
  return writer.Take();
}

// The project of the game record.
inline std::unique_ptr<data::Project> ReadTestProject(const V& game) {
  auto project = std::make_unique<data::Project>();
  base::Result<> read = data::ReadProject(ProjectBytes(game), *project);
  EXPECT_TRUE(read) << (read ? "" : read.error().Message());
  return project;
}

}  // namespace gamestate::testutil
