// The fixture's project shape (fixture_records.h) in the kinds of members
// that the data model's records take, for the benchmark: texts as Text,
// command lists in the read's arena holding their commands by value (a
// branch's nil as a null command, a nil branch as an empty list), pages,
// events and rooms behind shared pointers made in the arena. The same
// document reads into either set of records and writes back the same bytes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/decoder.h"
#include "internal/easymsgpack/encoder.h"
#include "internal/easymsgpack/fixture_records.h"

namespace easymsgpack::model {

struct Command;
using CommandList = std::vector<Command, ValueAllocator<Command>>;

// A command: exactly the keys "name", "args", "branches" and "isFolded";
// the arguments stay a dynamic value, its maps and arrays in the arena.
struct Command {
  Text name;
  Value args;
  std::vector<CommandList, ValueAllocator<CommandList>> branches;
  // Read from nil; written back as nil.
  bool is_null = false;

  static Command Null() {
    Command command;
    command.is_null = true;
    return command;
  }

  base::Result<> DecodeMsgpack(Reader& reader) {
    Decoder dec = NewDecoder(reader);
    const int n = dec.DecodeMapLen();
    for (int i = 0; i < n; ++i) {
      const std::string_view key = dec.DecodeStringView();
      if (key == "name") {
        dec.DecodeAny(&name);
      } else if (key == "args") {
        dec.DecodeAny(&args);
      } else if (key == "branches") {
        dec.DecodeAny(&branches);
      } else if (key == "isFolded") {
        dec.DecodeBool();
      } else if (dec.Error()) {
        break;
      } else {
        return base::Fail("model: Command.DecodeMsgpack: invalid command structure: %s", key);
      }
    }
    if (dec.Error()) return base::Fail("model: Command.DecodeMsgpack failed: %w", *dec.Error());
    return {};
  }

  base::Result<> EncodeMsgpack(Writer& writer) const {
    if (is_null) {
      writer.WriteNil();
      return {};
    }
    Encoder enc = NewEncoder(writer);
    enc.BeginMap();
    enc.EncodeString("name");
    enc.EncodeString(name);
    enc.EncodeString("args");
    enc.EncodeAny(args);
    enc.EncodeString("branches");
    enc.BeginArray();
    for (const CommandList& branch : branches) {
      enc.BeginArray();
      for (const Command& command : branch) enc.EncodeInterface(&command);
      enc.EndArray();
    }
    enc.EndArray();
    enc.EncodeString("isFolded");
    enc.EncodeBool(false);
    enc.EndMap();
    return enc.Flush();
  }
};

struct Page {
  Text image;
  int frame = 0;
  fixture::Dir dir = fixture::Dir::kDown;
  bool walking = false;
  fixture::Trigger trigger = fixture::Trigger::kAuto;
  double anchor_x = 0;
  std::vector<int64_t> tint;
  CommandList commands;
  static constexpr auto MsgpackFields() {
    return Record<Page>("Page", Field("image", &Page::image), Field("frame", &Page::frame), Field("dir", &Page::dir),
                        Field("walking", &Page::walking), Field("trigger", &Page::trigger),
                        Field("anchorX", &Page::anchor_x), Field("tint", &Page::tint),
                        Field("commands", &Page::commands));
  }
};

struct Event {
  int id = 0;
  int x = 0;
  int y = 0;
  std::vector<std::shared_ptr<Page>> pages;
  static constexpr auto MsgpackFields() {
    return Record<Event>("Event", Field("id", &Event::id), Field("x", &Event::x), Field("y", &Event::y),
                         Field("pages", &Event::pages));
  }
};

struct Room {
  int64_t id = 0;
  std::string name;
  std::vector<std::vector<int64_t>> tiles;
  std::vector<std::shared_ptr<Event>> events;
  std::shared_ptr<fixture::Sprite> background;
  std::optional<fixture::Sprite> foreground;
  int64_t seed = 0;
  int64_t checksum = 0;
  Bytes thumbnail;
  static constexpr auto MsgpackFields() {
    return Record<Room>("Room", Field("id", &Room::id), Field("name", &Room::name), Field("tiles", &Room::tiles),
                        Field("events", &Room::events), Field("background", &Room::background),
                        Field("foreground", &Room::foreground), Field("seed", &Room::seed, kInt64Form),
                        Field("checksum", &Room::checksum), Field("thumbnail", &Room::thumbnail));
  }
};

struct Map {
  int id = 0;
  std::string name;
  std::vector<std::shared_ptr<Room>> rooms;
  static constexpr auto MsgpackFields() {
    return Record<Map>("Map", Field("id", &Map::id), Field("name", &Map::name), Field("rooms", &Map::rooms));
  }
};

struct Project {
  int version = 0;
  Text game_key;
  std::vector<std::shared_ptr<Map>> maps;
  std::map<std::string, int> volumes;
  std::map<int, std::string> names;
  static constexpr auto MsgpackFields() {
    return Record<Project>("Project", Field("version", &Project::version), Field("gameKey", &Project::game_key),
                           Field("maps", &Project::maps), Field("volumes", &Project::volumes),
                           Field("names", &Project::names));
  }
};

}  // namespace easymsgpack::model
