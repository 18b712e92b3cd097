// Project-shaped records for the tests, the fuzz target and the benchmark:
// generic records of every member kind, a hand-written record (Command)
// built on Decoder and Encoder, an enum written by name, an enum stored as
// an integer, and maps kept as raw bytes until first use.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/decoder.h"
#include "internal/easymsgpack/encoder.h"

namespace easymsgpack::fixture {

enum class Trigger { kAuto, kParallel, kDirect, kPlayer, kAction };
// The parameter only selects this overload by its type; its value is never used.
constexpr auto MsgpackEnumNames(Trigger) {
  return Names<Trigger>({{Trigger::kAuto, "auto"},
                         {Trigger::kParallel, "parallel"},
                         {Trigger::kDirect, "direct"},
                         {Trigger::kPlayer, "player"},
                         {Trigger::kAction, "action"},
                         {Trigger::kAuto, ""}},
                        "fixture: unexpected trigger: %s", "fixture: unexpected trigger: %d");
}

// Stored as an integer.
enum class Dir { kNone = -1, kUp, kRight, kDown, kLeft };

// A hand-written record: exactly the keys "name", "args", "branches" and
// "isFolded"; the arguments stay a dynamic value.
struct Command {
  std::string name;
  Value args;
  // A null branch reads from nil; a null command too.
  std::vector<std::optional<std::vector<std::shared_ptr<Command>>>> branches;

  // Keys may come in any order, and a missing one leaves its member as it was. Results of the
  // single reads are not tested here: the decoder keeps the first error, which is picked up at the
  // next unmatched key or after the loop.
  base::Result<> DecodeMsgpack(Reader& reader) {
    Decoder dec = NewDecoder(reader);
    const int n = dec.DecodeMapLen();
    for (int i = 0; i < n; ++i) {
      const std::string_view key = dec.DecodeStringView();
      if (key == "name") {
        name = dec.DecodeString();
      } else if (key == "args") {
        dec.DecodeAny(&args);
      } else if (key == "branches") {
        DecodeBranches(dec);
      } else if (key == "isFolded") {
        // The flag is read only to move past its value. Nothing stores it, so a command read with
        // true is written back with false.
        dec.DecodeBool();
      } else if (dec.Error()) {
        // After a failed read the key matches none of the names. Testing the error before the last
        // branch keeps a read failure from being reported as an unknown key.
        break;
      } else {
        return base::Fail("fixture: Command.DecodeMsgpack: invalid command structure: %s", key);
      }
    }
    if (dec.Error()) return base::Fail("fixture: Command.DecodeMsgpack failed: %w", *dec.Error());
    return {};
  }

  // The keys go out in this fixed order whatever order they were read in. No call is checked on
  // its own; the outcome of them all is what Flush returns.
  base::Result<> EncodeMsgpack(Writer& writer) const {
    Encoder enc = NewEncoder(writer);
    enc.BeginMap();
    enc.EncodeString("name");
    enc.EncodeString(name);
    enc.EncodeString("args");
    enc.EncodeAny(args);
    enc.EncodeString("branches");
    enc.BeginArray();
    for (const auto& branch : branches) {
      enc.BeginArray();
      // A null branch still gets its BeginArray and EndArray, so it is written as an empty array:
      // a null branch followed by an empty one comes out as two empty arrays, and the difference
      // is lost on the next read.
      if (branch) {
        for (const auto& command : *branch) enc.EncodeInterface(command.get());
      }
      enc.EndArray();
    }
    enc.EndArray();
    enc.EncodeString("isFolded");
    enc.EncodeBool(false);
    enc.EndMap();
    return enc.Flush();
  }

 private:
  void DecodeBranches(Decoder& dec) {
    // A repeated "branches" key replaces the earlier list instead of adding to it.
    branches.clear();
    const int n = dec.DecodeArrayLen();
    for (int i = 0; i < n; ++i) {
      // The new entry starts as nullopt, which is what a nil branch leaves behind. For nil, [],
      // [nil] the result is nullopt, an empty list and a list of one null pointer.
      auto& branch = branches.emplace_back();
      if (dec.SkipCodeIfNil()) continue;
      // Engaged before the length is read, so that an empty array stays distinct from nil.
      branch.emplace();
      const int m = dec.DecodeArrayLen();
      for (int j = 0; j < m; ++j) {
        auto& command = branch->emplace_back();
        if (dec.SkipCodeIfNil()) continue;
        // The command must exist before it is read into; its own branches may hold further
        // commands, so the nesting follows the data.
        command = std::make_shared<Command>();
        dec.DecodeInterface(command.get());
      }
    }
  }
};

struct Sprite {
  std::string name;
  int scroll_x = 0;
  static constexpr auto MsgpackFields() {
    return Record<Sprite>("Sprite", Field("name", &Sprite::name), Field("scrollX", &Sprite::scroll_x));
  }
};

struct Page {
  std::string image;
  int frame = 0;
  // Counting goes on from kNone = -1, so kUp is 0 and this default is stored as 2.
  Dir dir = Dir::kDown;
  bool walking = false;
  Trigger trigger = Trigger::kAuto;
  double anchor_x = 0;
  std::vector<int> tint;
  std::vector<std::shared_ptr<Command>> commands;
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
  std::vector<Page> pages;
  static constexpr auto MsgpackFields() {
    return Record<Event>("Event", Field("id", &Event::id), Field("x", &Event::x), Field("y", &Event::y),
                         Field("pages", &Event::pages));
  }
};

struct Room {
  int64_t id = 0;
  std::string name;
  std::vector<std::vector<int64_t>> tiles;
  std::vector<Event> events;
  // This member and the next cover the two ways a record can be absent: a null pointer and an
  // empty optional.
  std::shared_ptr<Sprite> background;
  std::optional<Sprite> foreground;
  int64_t seed = 0;      // written as int 64
  int64_t checksum = 0;  // written in the shortest form, as every integer by default
  Bytes thumbnail;
  static constexpr auto MsgpackFields() {
    // Only the form given for seed sets it apart from checksum: a value of 5 takes nine bytes as
    // int 64, but one byte as a fixint.
    return Record<Room>("Room", Field("id", &Room::id), Field("name", &Room::name), Field("tiles", &Room::tiles),
                        Field("events", &Room::events), Field("background", &Room::background),
                        Field("foreground", &Room::foreground), Field("seed", &Room::seed, kInt64Form),
                        Field("checksum", &Room::checksum), Field("thumbnail", &Room::thumbnail));
  }
};

struct Map {
  int id = 0;
  std::string name;
  std::vector<Room> rooms;
  static constexpr auto MsgpackFields() {
    return Record<Map>("Map", Field("id", &Map::id), Field("name", &Map::name), Field("rooms", &Map::rooms));
  }
};

// A map whose bytes are kept undecoded until it is first used.
struct LazyMap {
  Raw raw;
  base::Result<> UnmarshalMsgpack(std::string bytes) { return raw.UnmarshalMsgpack(std::move(bytes)); }
  base::Result<> EncodeMsgpack(Writer& writer) const { return raw.EncodeMsgpack(writer); }
  // Each call reads the kept bytes afresh and caches nothing. Changes to the returned map
  // therefore never reach raw, which is what EncodeMsgpack writes. Bytes that do not fit Map fail
  // here, not when they are stored.
  base::Result<Map> Decode() const {
    Map map;
    if (base::Result<> read = Unmarshal(raw.bytes, map); !read) return base::Fail(read.error());
    return map;
  }
};

struct Project {
  int version = 0;
  std::string game_key;
  std::vector<Map> maps;
  std::map<std::string, int> volumes;
  std::map<int, std::string> names;
  static constexpr auto MsgpackFields() {
    return Record<Project>("Project", Field("version", &Project::version), Field("gameKey", &Project::game_key),
                           Field("maps", &Project::maps), Field("volumes", &Project::volumes),
                           Field("names", &Project::names));
  }
};

// The same document with its maps left undecoded.
struct LazyProject {
  int version = 0;
  std::string game_key;
  std::vector<LazyMap> maps;
  static constexpr auto MsgpackFields() {
    // Shares the record name and the keys of Project, but has no fields for volumes and names, so
    // writing this record leaves those two out.
    return Record<LazyProject>("Project", Field("version", &LazyProject::version),
                               Field("gameKey", &LazyProject::game_key), Field("maps", &LazyProject::maps));
  }
};

}  // namespace easymsgpack::fixture
