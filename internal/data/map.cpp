#include "internal/data/map.h"

#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/encoder.h"
#include "base/fatal.h"

namespace data {


namespace {

// The "id" of a map value found without decoding the rest, for messages
// about a value that does not decode.
std::optional<int64_t> PeekID(std::string_view bytes) {
  easymsgpack::Reader reader(bytes);
  base::Result<int64_t> length = reader.ReadMapLen();
  if (!length) return std::nullopt;
  for (int64_t i = 0; i < *length; ++i) {
    base::Result<std::string_view> key = reader.ReadString();
    if (!key) return std::nullopt;
    if (*key == "id") {
      base::Result<int64_t> id = reader.ReadInt64();
      if (!id) return std::nullopt;
      return *id;
    }
    if (!reader.Skip()) return std::nullopt;
  }
  return std::nullopt;
}

std::string IDText(std::string_view bytes) {
  const std::optional<int64_t> id = PeekID(bytes);
  return id ? base::Sprintf("%d", *id) : std::string("unknown");
}

base::Result<> WriteRawOrNil(easymsgpack::Writer& writer, std::string_view bytes) {
  if (bytes.empty()) {
    writer.WriteNil();
  } else {
    writer.WriteRaw(bytes);
  }
  return {};
}

// Reads `bytes` into a new T, made in `arena` as its records are (a new
// arena when null), and keeps it in `impl` on success. `shortest`: the
// bytes passed easymsgpack::Reader::SkipIfShortest.
// The values of `known` are taken without passing over them
// (easymsgpack::Reader::set_known_values).
template <class T>
base::Result<> DecodeInto(const easymsgpack::SharedBytes& bytes, size_t origin, bool shortest,
                          easymsgpack::BlockArena* arena, std::span<const easymsgpack::Reader::KnownValue> known,
                          std::shared_ptr<const T>& impl) {
  std::shared_ptr<T> decoded;
  try {
    if (arena != nullptr) {
      const std::lock_guard<std::mutex> lock(arena->mutex());
      decoded = easymsgpack::MakeShared<T>(arena);
    } else {
      decoded = std::make_shared<T>();
    }
  } catch (const std::bad_alloc&) {
    return base::Fail("data: out of memory");
  }
  easymsgpack::Reader reader(bytes, 0, origin);
  reader.set_known_values(known);
  reader.set_shortest_forms(shortest);
  if (base::Result<> read = easymsgpack::detail::ReadInArena(reader, *decoded, arena); !read) return read;
  impl = std::move(decoded);
  return {};
}

using KnownValues = std::vector<easymsgpack::Reader::KnownValue>;

// Only events of at least this many bytes are noted, so that the notes
// never take more memory than the bytes they describe; shorter ones cost
// little to pass over again.
constexpr size_t kNotedEventBytes = sizeof(easymsgpack::Reader::KnownValue);

// Passes over the keys of a map value, each key's value by `value` (given
// the key), false where a read fails.
template <class ReadValue>
bool PassOverMap(easymsgpack::Reader& reader, ReadValue value) {
  base::Result<int64_t> length = reader.ReadMapLen();
  if (!length) return false;
  for (int64_t i = 0; i < *length; ++i) {
    base::Result<std::string_view> key = reader.ReadString();
    if (!key || !value(*key)) return false;
  }
  return true;
}

// Passes over the elements of an array value, each by `element`.
template <class ReadElement>
bool PassOverArray(easymsgpack::Reader& reader, ReadElement element) {
  base::Result<int64_t> length = reader.ReadArrayLen();
  if (!length) return false;
  for (int64_t i = 0; i < *length; ++i) {
    if (!element()) return false;
  }
  return true;
}

// Passes over a map's value, as Skip would, adding where each event of its
// rooms lies (from `start`, where the map's bytes start) to `events`. False
// where a read fails, or where the value is not made as a map is (then the
// caller passes over it with Skip, which gives the failure where there is
// one): every part read here is a whole value, so where all of them read,
// the map's value ends where Skip would end it.
bool PassOverMapNotingEvents(easymsgpack::Reader& reader, size_t start, KnownValues& events) {
  auto skip = [&] { return reader.Skip().has_value(); };
  // An event made as our writer makes it is noted as such: the reader of
  // its commands then takes their arguments without checking them again.
  auto event = [&] {
    const size_t at = reader.offset();
    const bool shortest = reader.SkipIfShortest(easymsgpack::Reader::kMaxShortestLevels);
    if (!shortest && !reader.Skip()) return false;
    if (reader.offset() - at >= kNotedEventBytes) events.push_back({at - start, reader.offset() - at, shortest});
    return true;
  };
  auto room = [&] {
    return PassOverMap(reader, [&](std::string_view key) {
      return key == "events" ? PassOverArray(reader, event) : skip();
    });
  };
  return PassOverMap(reader, [&](std::string_view key) {
    return key == "rooms" ? PassOverArray(reader, room) : skip();
  });
}

}  // namespace

namespace {

// MapSprite's staging record: the scroll keys of older editors are read as
// integers and dropped.
struct MapSpriteReading : MapSprite {
  int64_t scroll = 0;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<MapSpriteReading>("MapSprite", Field("name", &MapSprite::Name),
                                                 Field("shader", &MapSprite::Shader),
                                                 Field("scrollX", &MapSpriteReading::scroll).Alias("scrollY"))
        .StrictKeys("data: %s.DecodeMsgpack failed: invalid key: %q")
        .ReadFailures("data: %s.DecodeMsgpack failed: %w");
  }
};

}  // namespace

// Keys that are absent keep what the sprite held.
base::Result<> MapSprite::DecodeMsgpack(easymsgpack::Reader& reader) {
  return easymsgpack::ReadStaged(reader, *this, MapSpriteReading{*this});
}

base::Result<> MapSprite::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("name");
  enc.EncodeString(Name);
  enc.EndMap();
  return enc.Flush();
}

namespace {

// What the texts of a lazy record call it, and whether its records go to
// the arena it was read in (an event: its map's) or to a new one (a map:
// maps are cut out of the project, whose arena they would otherwise all
// share, one decoding at a time).
template <class Impl>
struct LazyRecordTraits;
template <>
struct LazyRecordTraits<EventImpl> {
  static constexpr const char* Name = "event";
  static constexpr const char* NoBytes = "data: the data format was not either Msgpack  at (*Event).ensureDecoded";
  static constexpr bool NewArena = false;
};
template <>
struct LazyRecordTraits<MapImpl> {
  static constexpr const char* Name = "map";
  static constexpr const char* NoBytes = "data: the data format was not either Msgpack at (*Map).ensureDecoded";
  static constexpr bool NewArena = true;
};

}  // namespace

template <class Impl>
base::Result<> LazyRecord<Impl>::UnmarshalMsgpack(easymsgpack::RawValue raw) {
  msgpack_ = std::move(raw.bytes);
  origin_ = raw.origin;
  shortest_ = raw.shortest;
  if constexpr (!LazyRecordTraits<Impl>::NewArena) arena_ = std::move(raw.arena);
  return {};
}

template <class Impl>
base::Result<> LazyRecord<Impl>::DecodeMsgpack(easymsgpack::Reader& reader)
  requires std::is_same_v<Impl, MapImpl>
{
  const size_t origin = reader.offset();
  KnownValues events;
  easymsgpack::Reader probe = reader;
  base::Result<easymsgpack::SharedBytes> bytes;
  if (PassOverMapNotingEvents(probe, origin, events)) {
    bytes = reader.TakeShared(probe.offset() - origin);
  } else {
    events.clear();
    bytes = reader.ReadShared();
  }
  if (!bytes) return base::Fail(bytes.error());
  if (base::Result<> kept = UnmarshalMsgpack({*std::move(bytes), origin, easymsgpack::ArenaRef(reader.arena())});
      !kept) {
    return kept;
  }
  events_ = std::move(events);
  return {};
}

template <class Impl>
base::Result<> LazyRecord<Impl>::EncodeMsgpack(easymsgpack::Writer& writer) const {
  return WriteRawOrNil(writer, msgpack_.view());
}

template <class Impl>
base::Result<> LazyRecord<Impl>::EnsureDecoded() const {
  if (impl_) return {};
  if (msgpack_.empty()) base::Fatal(LazyRecordTraits<Impl>::NoBytes);
  std::span<const easymsgpack::Reader::KnownValue> known;
  if constexpr (std::is_same_v<Impl, MapImpl>) known = events_;
  if (base::Result<> decoded = DecodeInto(msgpack_, origin_, shortest_, arena_.get(), known, impl_); !decoded) {
    arena_ = easymsgpack::ArenaRef();
    return base::Fail("data: %s %s: %w", LazyRecordTraits<Impl>::Name, IDText(msgpack_.view()), decoded.error());
  }
  if constexpr (std::is_same_v<Impl, MapImpl>) events_ = KnownValues();
  return {};
}

template <class Impl>
const Impl& LazyRecord<Impl>::Decoded() const {
  if (base::Result<> decoded = EnsureDecoded(); !decoded) {
    base::Fatalf("%s", decoded.error().Message());
  }
  return *impl_;
}

template class LazyRecord<EventImpl>;
template class LazyRecord<MapImpl>;

Dir Reverse(Dir dir) {
  switch (dir) {
    case DirUp: return DirDown;
    case DirDown: return DirUp;
    case DirRight: return DirLeft;
    case DirLeft: return DirRight;
    case DirUpRight: return DirDownLeft;
    case DirDownLeft: return DirUpRight;
    case DirUpLeft: return DirDownRight;
    case DirDownRight: return DirUpLeft;
    default: return DirNone;
  }
}

int64_t Frames(Speed speed) {
  switch (speed) {
    case Speed0: return std::numeric_limits<int64_t>::max();
    case Speed1: return 64;
    case Speed2: return 32;
    case Speed3: return 16;
    case Speed4: return 8;
    case Speed5: return 4;
    case Speed6: return 2;
    case Speed7: return 1;
  }
  base::Fatalf("data: invalid speed: %d", static_cast<int64_t>(speed));
}

int64_t SteppingIncrementFrames(Speed speed) {
  switch (speed) {
    case Speed1: return 1;
    case Speed2: return 2;
    case Speed3: return 3;
    case Speed4: return 4;
    case Speed5: return 6;
    case Speed6: return 12;
    case Speed7: return 24;
    default: return 0;
  }
}

}  // namespace data

namespace data {

constexpr auto MsgpackFields(easymsgpack::RecordTag<BGM>) {
  using easymsgpack::Field;
  return easymsgpack::Record<BGM>("BGM", Field("name", &BGM::Name), Field("volume", &BGM::Volume));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<Page>) {
  using easymsgpack::Field;
  return easymsgpack::Record<Page>(
      "Page", Field("conditions", &Page::Conditions), Field("image", &Page::Image),
      Field("imageType", &Page::ImageType), Field("frame", &Page::Frame), Field("dir", &Page::Dir),
      Field("dirFix", &Page::DirFix), Field("walking", &Page::Walking), Field("stepping", &Page::Stepping),
      Field("through", &Page::Through), Field("priority", &Page::Priority), Field("speed", &Page::Speed),
      Field("trigger", &Page::Trigger), Field("opacity", &Page::Opacity), Field("tint", &Page::Tint),
      Field("route", &Page::Route), Field("commands", &Page::Commands));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<EventImpl>) {
  using easymsgpack::Field;
  return easymsgpack::Record<EventImpl>("EventImpl", Field("id", &EventImpl::ID), Field("x", &EventImpl::X),
                                        Field("y", &EventImpl::Y), Field("pages", &EventImpl::Pages));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<Room>) {
  using easymsgpack::Field;
  return easymsgpack::Record<Room>(
      "Room", Field("id", &Room::ID), Field("name", &Room::Name), Field("x", &Room::X), Field("y", &Room::Y),
      Field("tiles", &Room::Tiles), Field("events", &Room::Events), Field("background", &Room::Background),
      Field("foreground", &Room::Foreground), Field("passageTypeOverrides", &Room::PassageTypeOverrides),
      Field("tileTags", &Room::TileTags), Field("autoBGM", &Room::AutoBGM), Field("bgm", &Room::BGM),
      Field("layoutMode", &Room::LayoutMode), Field("width", &Room::Width), Field("height", &Room::Height));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<MapImpl>) {
  using easymsgpack::Field;
  return easymsgpack::Record<MapImpl>("MapImpl", Field("id", &MapImpl::ID), Field("name", &MapImpl::Name),
                                      Field("rooms", &MapImpl::Rooms));
}

}  // namespace data

EASYMSGPACK_DEFINE_RECORD(data::BGM);
EASYMSGPACK_DEFINE_RECORD(data::Page);
EASYMSGPACK_DEFINE_RECORD(data::EventImpl);
EASYMSGPACK_DEFINE_RECORD(data::Room);
EASYMSGPACK_DEFINE_RECORD(data::MapImpl);
