// Maps, rooms, events and pages of a game. Maps are the bulk of a project
// file and a run visits only some of them, so the project reader keeps each
// map, and each event inside a decoded map, as the raw MessagePack bytes of
// its value and decodes it when it is first asked for:
//
//   const auto& rooms = map.Rooms();   // decodes the map once
//   auto [x, y] = rooms[0]->Events[0]->Position();   // decodes that event once
//
// The accessors stop the program (base::Fatal) when the bytes do not decode,
// with the record reader's message and the map's or event's id; EnsureDecoded
// returns that failure instead. A failed decoding keeps the raw state and a
// later call tries again. Decoding writes the held record without a lock:
// maps and events are used from the frame-loop thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "internal/data/character_screen_args.h"
#include "internal/data/command.h"
#include "internal/data/condition.h"
#include "internal/data/int_list.h"
#include "internal/data/motion.h"
#include "internal/data/shader.h"
#include "internal/easymsgpack/arena.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/record_codec.h"
#include "internal/easymsgpack/text.h"

namespace easymsgpack {
struct RawValue;  // codec.h
}  // namespace easymsgpack

namespace data {

// An image drawn behind or over a room's tiles. Its own codec: keys "name",
// "shader", and "scrollX"/"scrollY" (read and dropped); any other key fails.
// Written as {"name": Name} alone.
struct MapSprite {
  std::string Name;
  data::Shader Shader;

  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  friend bool operator==(const MapSprite&, const MapSprite&) = default;
};

struct BGM {
  std::string Name;
  int64_t Volume = 0;
};

// "scroll_x", "scroll_y", "scroll_xy", "fix_bottom" or "fix_center".
using RoomLayoutMode = std::string;
// "bottom", "middle" or "top": the drawing pass of a page's character.
using Priority = easymsgpack::Text;
// "auto", "parallel", "direct", "player", "action"; other texts run only
// when called.
using Trigger = easymsgpack::Text;
// The kind of a character image, passed on as text.
using ImageType = easymsgpack::Text;

// One page of an event: when it is active, how its character looks and
// moves, and its script.
struct Page {
  std::vector<std::shared_ptr<Condition>> Conditions;  // all must hold
  easymsgpack::Text Image;
  data::ImageType ImageType;
  int64_t Frame = 0;
  data::Dir Dir = DirUp;
  bool DirFix = false;
  bool Walking = false;
  bool Stepping = false;
  bool Through = false;
  data::Priority Priority;
  data::Speed Speed = Speed0;
  data::Trigger Trigger;
  int64_t Opacity = 0;
  IntList Tint;  // the colour tint, as read: four small values as a rule
  std::shared_ptr<CommandArgsSetRoute> Route;  // the page's own move route
  CommandList Commands;
};

struct EventImpl {
  int64_t ID = 0;
  int64_t X = 0;  // tile position
  int64_t Y = 0;
  std::vector<std::shared_ptr<Page>> Pages;
};

// A value of a project kept as the raw bytes it was read from and decoded
// into an Impl on first use: a project loads without decoding its maps and
// their events. The bytes are shared, not copied, where they lie inside
// bytes already held: the events of a decoded map view the map's bytes and
// keep them alive. A map's records are made in an arena of its own
// (easymsgpack/arena.h), and its events' records in the same arena when
// they are decoded.
struct MapImpl;

template <class Impl>
class LazyRecord {
 public:
  LazyRecord() = default;
  // A value held as its raw bytes.
  explicit LazyRecord(std::string msgpack) : msgpack_(easymsgpack::SharedBytes::Own(std::move(msgpack))) {}

  // The raw-bytes hook of the generic reader: keeps the bytes (a share in
  // the input where the reader reads shared bytes, as a map's decoding
  // does), where they start in the file, which the failures of decoding
  // name offsets from, and the arena of the read; never fails.
  base::Result<> UnmarshalMsgpack(easymsgpack::RawValue raw);
  // A map's reader in the project: keeps the bytes as the hook above does,
  // and notes where the events of its rooms lie in them while it passes over
  // them, so that decoding the map takes each event's bytes without passing
  // over them again. Fails where and as passing over the value fails.
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader)
    requires std::is_same_v<Impl, MapImpl>;
  // The raw bytes back as they were read (nil when there are none).
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;

  // Decodes the bytes unless that has been done; a failure keeps them raw.
  // Without bytes the program stops.
  base::Result<> EnsureDecoded() const;
  bool IsDecoded() const { return impl_ != nullptr; }

 protected:
  // The decoded value; a failure to decode stops the program.
  const Impl& Decoded() const;

 private:
  mutable std::shared_ptr<const Impl> impl_;
  easymsgpack::SharedBytes msgpack_;
  size_t origin_ = 0;
  // The bytes passed easymsgpack::Reader::SkipIfShortest as the project was
  // read (an event noted by its map): the reader of their commands skips
  // the check of each command's arguments.
  bool shortest_ = false;
  // Where the value was read (an event: its map's arena); dropped when a
  // decoding fails, so that what a failed try left in it is not added to
  // again by each later try: those get an arena of their own.
  mutable easymsgpack::ArenaRef arena_;
  // A map's events in its bytes (DecodeMsgpack), until it is decoded.
  struct NoEvents {};
  using KnownEvents = std::conditional_t<std::is_same_v<Impl, MapImpl>,
                                         std::vector<easymsgpack::Reader::KnownValue>, NoEvents>;
  [[no_unique_address]] mutable KnownEvents events_;
};

// An event of a room, decoded on first use.
class Event : public LazyRecord<EventImpl> {
 public:
  using LazyRecord::LazyRecord;

  int64_t ID() const { return Decoded().ID; }
  std::pair<int64_t, int64_t> Position() const {
    const EventImpl& impl = Decoded();
    return {impl.X, impl.Y};
  }
  const std::vector<std::shared_ptr<Page>>& Pages() const { return Decoded().Pages; }
};

struct Room {
  int64_t ID = 0;  // unique within the map
  std::string Name;
  int64_t X = 0;  // the room's position in the map
  int64_t Y = 0;
  std::vector<IntList> Tiles;  // tile layers
  std::vector<std::shared_ptr<Event>> Events;
  MapSprite Background;
  MapSprite Foreground;
  std::vector<PassageType> PassageTypeOverrides;
  std::vector<int64_t> TileTags;
  bool AutoBGM = false;  // play BGM on entering
  data::BGM BGM;
  RoomLayoutMode LayoutMode;
  int64_t Width = 0;  // in tiles; see Size
  int64_t Height = 0;

  // Width and height in tiles: 10 and 22 where the stored value is 0 or
  // less. Every consumer of a room's size uses this.
  std::pair<int64_t, int64_t> Size() const { return {Width > 0 ? Width : 10, Height > 0 ? Height : 22}; }
};

struct MapImpl {
  int64_t ID = 0;
  std::string Name;
  std::vector<std::shared_ptr<Room>> Rooms;
};

// A map of the game, decoded on first use.
class Map : public LazyRecord<MapImpl> {
 public:
  using LazyRecord::LazyRecord;

  int64_t ID() const { return Decoded().ID; }
  const std::string& Name() const { return Decoded().Name; }
  const std::vector<std::shared_ptr<Room>>& Rooms() const { return Decoded().Rooms; }
};

// Compiled once, in map.cpp.
extern template class LazyRecord<EventImpl>;
extern template class LazyRecord<MapImpl>;

}  // namespace data

// Compiled once, in map.cpp.
EASYMSGPACK_EXTERN_RECORD(data::BGM);
EASYMSGPACK_EXTERN_RECORD(data::Page);
EASYMSGPACK_EXTERN_RECORD(data::EventImpl);
EASYMSGPACK_EXTERN_RECORD(data::Room);
EASYMSGPACK_EXTERN_RECORD(data::MapImpl);
