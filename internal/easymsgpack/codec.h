// The generic MessagePack forms of C++ types, and the field tables by which
// plain records are read and written by their key tags.
//
// A record declares its name and its fields, in writing order, in a static
// member function:
//
//   struct Room {
//     int id = 0;
//     std::string name;
//     std::vector<Event> events;
//     std::shared_ptr<Sprite> background;   // nil when null
//     static constexpr auto MsgpackFields() {
//       using easymsgpack::Field;
//       return easymsgpack::Record<Room>("Room", Field("id", &Room::id), Field("name", &Room::name),
//                                        Field("events", &Room::events), Field("background", &Room::background));
//     }
//   };
//
// Writing gives a map of every field (zero and empty ones too) under its key,
// in that order. Reading takes the keys in any order, skips keys that no
// field carries, leaves the fields of missing keys as they are (zero in a new
// record) and a record read from nil as it is. A failure names the record and
// the key: "Room.events: index 2: Event.x: msgpack: expected an integer, ...".
//
// Forms by the C++ type of a member (the same rules serve ReadAny/WriteAny,
// Marshal/Unmarshal and the Decoder's DecodeAny):
//   bool; integers of every width (int64_t included) and enums without names
//     in the shortest form. Reading takes any integer width and nil (as 0);
//     an int64_t takes every value, a uint 64 above its range wrapping to a
//     negative one; a narrower type fails on a value it cannot hold, and
//     every integer type fails on a float.
//   float, double as float 32, float 64; reading takes any number.
//   std::string and Text (text.h) as a string; Bytes (value.h) as binary.
//     Reading takes either and nil (as empty); texts are bytes, never
//     checked as UTF-8. A long Text is made in the Reader's arena when it
//     has one.
//   Enums with names (MsgpackEnumNames, below) as their names.
//   Types with their own codec, `base::Result<> EncodeMsgpack(Writer&) const`
//     and `base::Result<> DecodeMsgpack(Reader&)`: by those; nil reads as T{},
//     or as `T::Null()` where T has that static function (a value that
//     stands for nil and writes itself back as nil).
//   Types with the raw-bytes hook `base::Result<> UnmarshalMsgpack(std::string)`:
//     handed a private copy of the complete undecoded bytes of the value (see
//     Raw); nil reads as T{}. A hook that also takes a `size_t` is handed the
//     value's offset in the file too, so that a later decoding of the bytes
//     (Unmarshal with that origin) names offsets in the file. A hook that
//     takes a RawValue (below) is handed the bytes without a copy when the
//     Reader reads shared bytes (Unmarshal of SharedBytes), so that values
//     cut out of values share one buffer, and the arena of the read, so
//     that their later decoding can make its records there.
//   Records with MsgpackFields; Value (value.h) for any value, its maps and
//     arrays in the Reader's arena when it has one.
//   std::vector<T> as an array (nil reads as empty); one with a
//     ValueAllocator (value.h) is made in the Reader's arena when it has one.
//   std::map, std::unordered_map as a map (writing order is the container's).
//   std::optional, std::unique_ptr, std::shared_ptr: nil for null. A
//     shared record is made in the Reader's arena when it has one (arena.h).
//
// A field can take another form through a codec object with static Read and
// Write, e.g. Field("seed", &R::seed, easymsgpack::kInt64Form) for an
// int64_t that is always written in the nine-byte int 64 form, or kOwnCodec
// for a value read by its own codec even from nil.
//
// Options of the table, for records whose reading checks or derives values:
//
//   struct PlayReading : Play {          // Play plus what is held until the last key
//     easymsgpack::Value name;
//     std::string text;
//     base::Result<> ParseText();       // run each time "text" is read
//     base::Result<> TypeName();        // run after the last key: sets Play::file
//     static constexpr auto MsgpackFields() {
//       using easymsgpack::Field;
//       return easymsgpack::Record<PlayReading>("Play", Field("name", &PlayReading::name),
//                  Field("text", &PlayReading::text).Alias("textID").AfterRead<&PlayReading::ParseText>(),
//                  Field("volume", &Play::volume), easymsgpack::Computed(&Play::file),
//                  easymsgpack::Ignored("sourceType"))
//           .StrictKeys("data: %s.DecodeMsgpack: invalid argument: %q")
//           .ReadFailures("data: %s.DecodeMsgpack failed: %w")
//           .AfterRead<&PlayReading::TypeName>();
//     }
//   };
//
//   StrictKeys      a key that no field carries fails (the text formats the
//                   record's name and the key; "Play: unknown key: %q" when
//                   none is given) instead of being skipped.
//   ReadFailures    every failure of the reader inside the record (header,
//                   key, value) is this one text around it, in place of
//                   "Play.volume: ...".
//   AfterRead       a member function run after the last key (and after nil);
//                   on a field, run each time that field has been read. A
//                   hook's failure is its own text and passes up as it is;
//                   the records around it name the path ("Outer.play: ...").
//   Alias           a second key read into the same member; never written.
//   Computed        a member that no key carries; a hook sets it.
//   Ignored         a key whose value is passed over.
// A record with computed members or ignored keys is only read; its writer
// is its own. Such a staging record derives from the record it reads and
// the record's own DecodeMsgpack reads it with ReadStaged (below), keeping
// its base part: the bases of bases are counted by the coverage check too.
//
// Enums written by name declare their names beside them (found by ADL); the
// first entry of a value gives its written name, every entry is read:
//
//   enum ValueType { ValueTypeConstant, ValueTypeVariable };
//   constexpr auto MsgpackEnumNames(ValueType) {
//     return easymsgpack::Names<ValueType>({{ValueTypeConstant, "constant"}, {ValueTypeVariable, "variable"},
//                                           {ValueTypeConstant, ""}},
//         "data: unexpected value type name: %q", "data: unexpected value type name: %d");
//   }
//
// EncodeEnum/DecodeEnum are such an enum's own codec (what the Encoder's
// EncodeInterface and the Decoder's DecodeInterface use): DecodeEnum reads
// nil as the empty text, which fails unless "" is one of the names, while
// the generic reader gives nil the zero value, as for every own codec.
//
// A record's table can live in one .cpp instead, as a function
// `MsgpackFields(RecordTag<R>)` beside the record, with its reader and
// writer compiled there once (record_codec.h): its header then needs none
// of these templates.
//
// Nesting is limited (Reader::kMaxDepth) for records, lists, dictionaries,
// own codecs and dynamic values, and the elements of lists and dictionaries
// and the records behind pointers are charged against the Reader's memory
// budget before they are made; compile-time checks refuse a record with two
// fields of one key, a field of an unrelated type, or a member that no field
// carries (field_coverage.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "internal/easymsgpack/arena.h"
#include "internal/easymsgpack/enum_names.h"
#include "internal/easymsgpack/field_coverage.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/record_codec.h"
#include "internal/easymsgpack/text.h"
#include "internal/easymsgpack/value.h"
#include "internal/easymsgpack/writer.h"

namespace easymsgpack {

// ---- declaring records ----

// The form that a member's type gives (see above).
struct TypeForm {};

// What a saved field's check is (CheckSaved, below): none decided yet, which
// the readers, writers and checks of saved records refuse at compile time;
// nothing to check (the value resolves against nothing outside the save, or
// its user refuses a bad one itself); or a function of the record and the
// references the check resolves against.
struct Undecided {};
struct NothingToCheckForm {};
template <auto Hook>
struct CheckedBy {};
// The value is checked by its own CheckSaved(refs), or by its table when it
// is a plain record; lists, dictionaries and pointers element by element.
struct CheckedInsideForm {};

template <class Owner, class Member, class Codec = TypeForm, class Check = Undecided>
struct FieldSpec {
  using OwnerType = Owner;
  using CodecType = Codec;
  using CheckType = Check;
  std::string_view key;
  Member Owner::*member;
  std::string_view alias;  // a second key read into the member (never written)
  // Run on the record each time the member has been read.
  base::Result<> (*after_read)(Owner&) = nullptr;
  // Every save of the game holds this key with a value: a read without
  // it, or with nil for it, fails.
  bool required = false;
  // ... but nil is one of its values (none), as a player not yet placed.
  bool nil_is_value = false;

  constexpr FieldSpec Alias(std::string_view other) const {
    FieldSpec field = *this;
    field.alias = other;
    return field;
  }
  // Hook is a member function of Owner: `base::Result<> Check()`.
  template <auto Hook>
  constexpr FieldSpec AfterRead() const {
    FieldSpec field = *this;
    field.after_read = [](Owner& owner) { return (owner.*Hook)(); };
    return field;
  }
  constexpr FieldSpec Required() const {
    FieldSpec field = *this;
    field.required = true;
    return field;
  }
  // Every save holds this key, nil among its values: a read without it
  // fails, one with nil reads it as the field's form does.
  constexpr FieldSpec RequiredOrNil() const {
    FieldSpec field = Required();
    field.nil_is_value = true;
    return field;
  }
  // The saved value names nothing that has to resolve.
  constexpr FieldSpec<Owner, Member, Codec, NothingToCheckForm> NothingToCheck() const {
    return {key, member, alias, after_read, required, nil_is_value};
  }
  // Hook is `base::Result<> Check(const Owner& record, const Refs& refs)`
  // for the references a saved game's check resolves against
  // (CheckSaved).
  template <auto Hook>
  constexpr FieldSpec<Owner, Member, Codec, CheckedBy<Hook>> Checked() const {
    return {key, member, alias, after_read, required, nil_is_value};
  }
  constexpr FieldSpec<Owner, Member, Codec, CheckedInsideForm> CheckedInside() const {
    return {key, member, alias, after_read, required, nil_is_value};
  }
};

template <class Owner, class Member>
constexpr FieldSpec<Owner, Member> Field(std::string_view key, Member Owner::*member) {
  return {key, member};
}
template <class Owner, class Member, class Codec>
constexpr FieldSpec<Owner, Member, Codec> Field(std::string_view key, Member Owner::*member, Codec) {
  return {key, member};
}

// A member that no key carries: the record's after-read hook sets it from
// the fields it follows from, which carry the checks.
struct ComputedForm {};
template <class Owner, class Member>
constexpr FieldSpec<Owner, Member, ComputedForm, NothingToCheckForm> Computed(Member Owner::*member) {
  return {{}, member};
}

// A key that is read and passed over: no member holds it.
struct NoOwner {};
struct IgnoredKey {
  using OwnerType = NoOwner;
  using CodecType = IgnoredKey;
  using CheckType = NothingToCheckForm;
  std::string_view key;
  std::string_view alias;
  bool required = false;
  bool nil_is_value = false;
};
constexpr IgnoredKey Ignored(std::string_view key) { return {key, {}}; }

template <class R, class... Fields>
struct RecordSpec {
  std::string_view name;
  std::tuple<Fields...> fields;
  // Strict keys: a key that no field carries fails with this text, a format
  // of the record's name (%s) and the key (%q). Else such keys are skipped.
  bool strict_keys = false;
  std::string_view unknown_key = "%s: unknown key: %q";
  // When set, every failure of the reader inside the record (its header, a
  // key, a field's value) is named by this one text, a format of the
  // record's name (%s) and the failure (%w), in place of the record and key.
  std::string_view read_failure;
  // Run on the record after its last key (also after nil, which has none).
  base::Result<> (*after_read)(R&) = nullptr;
  // Whether after_read is set, for the reader's compile-time test: with
  // UndefinedBehaviorSanitizer, GCC does not take the comparison of a
  // converted lambda with null as a constant.
  bool has_after_read = false;

  constexpr RecordSpec StrictKeys(std::string_view unknown_key_text = "%s: unknown key: %q") const {
    RecordSpec spec = *this;
    spec.strict_keys = true;
    spec.unknown_key = unknown_key_text;
    return spec;
  }
  constexpr RecordSpec ReadFailures(std::string_view text) const {
    RecordSpec spec = *this;
    spec.read_failure = text;
    return spec;
  }
  // Hook is a member function of R or of a base: `base::Result<> Finish()`.
  template <auto Hook>
  constexpr RecordSpec AfterRead() const {
    RecordSpec spec = *this;
    spec.after_read = [](R& record) { return (record.*Hook)(); };
    spec.has_after_read = true;
    return spec;
  }
};

// R is the record; fields may be members of R or of its bases.
template <class R, class... Fields>
constexpr RecordSpec<R, Fields...> Record(std::string_view name, Fields... fields) {
  static_assert(((std::is_base_of_v<typename Fields::OwnerType, R> ||
                  std::is_same_v<typename Fields::OwnerType, NoOwner>) &&
                 ...),
                "a field of another record");
  return {name, std::tuple<Fields...>(fields...)};
}

// The shortest integer form for an integer member of any width.
struct ShortestInt {
  template <std::integral T>
  static base::Result<> Read(Reader& reader, T& out) {
    base::Result<T> value = reader.ReadInteger<T>();
    if (!value) return base::Fail(value.error());
    out = *value;
    return {};
  }
  template <std::integral T>
  static base::Result<> Write(Writer& writer, T value) {
    if constexpr (std::is_signed_v<T>) {
      writer.WriteInt(value);
    } else {
      writer.WriteUint(value);
    }
    return {};
  }
};
inline constexpr ShortestInt kShortestInt{};

// The nine-byte int 64 form, whatever the value; reading takes any integer
// form as ReadInt64 does.
struct Int64Form {
  static base::Result<> Read(Reader& reader, int64_t& out) {
    base::Result<int64_t> value = reader.ReadInt64();
    if (!value) return base::Fail(value.error());
    out = *value;
    return {};
  }
  static base::Result<> Write(Writer& writer, int64_t value) {
    writer.WriteInt64(value);
    return {};
  }
};
inline constexpr Int64Form kInt64Form{};

namespace detail {
// Equal texts; the lengths and then the first bytes settle nearly every
// comparison of a key or a name with the ones it is not, without a call.
// The rest is compared over the length of `a`, which for a field's key is
// known where the comparison is compiled, so that it compiles to a few
// loads, not a call.
[[gnu::always_inline]] constexpr bool SameText(std::string_view a, std::string_view b) {
  if consteval {
    return a == b;
  } else {
    return a.size() == b.size() && (a.empty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), a.size()) == 0));
  }
}
}  // namespace detail

// ---- enums by name (enum_names.h) ----

// The value's own codec even for nil, where the generic reader gives nil
// the zero value: a named enum reads nil as the empty text, a record's
// DecodeMsgpack is handed the nil (Decoder::DecodeInterface's way).
struct OwnCodecForm {
  template <class T>
  static base::Result<> Read(Reader& reader, T& out);
  template <class T>
  static base::Result<> Write(Writer& writer, const T& value);
};
inline constexpr OwnCodecForm kOwnCodec{};

// The enum's own codec: its name as a string; reading takes a string (nil as
// the empty text) and fails on a text that names no value.
template <NamedEnum E>
base::Result<> EncodeEnum(Writer& writer, E value) {
  static constexpr auto kNames = MsgpackEnumNames(E{});
  for (const EnumName<E>& entry : kNames.entries) {
    if (entry.value == value) {
      writer.WriteString(entry.name);
      return {};
    }
  }
  return base::Fail(base::Errorf(kNames.unknown_value, static_cast<int64_t>(value)));
}
namespace detail {
// Two words that tell apart any two texts of one length up to 16 bytes:
// the first and the last 8 bytes (overlapping when shorter than 16), the
// first and last 4 in one word for 4 to 7 bytes, and the first, middle and
// last byte for 1 to 3. Longer texts agree in these words and differ only
// inside [8, size - 8), which is compared apart.
struct TextWords {
  uint64_t head = 0;
  uint64_t tail = 0;
  friend constexpr bool operator==(TextWords, TextWords) = default;
};
// The bytes from `at` as a little-endian number (a load on this machine,
// text.h's static_assert).
template <class Word>
[[gnu::always_inline]] constexpr Word LoadWord(const char* at) {
  if consteval {
    Word word = 0;
    for (size_t i = 0; i < sizeof(Word); ++i) word |= Word{static_cast<uint8_t>(at[i])} << (8 * i);
    return word;
  } else {
    Word word;
    std::memcpy(&word, at, sizeof(Word));
    return word;
  }
}
[[gnu::always_inline]] constexpr TextWords WordsOf(std::string_view text) {
  const char* at = text.data();
  const size_t size = text.size();
  if (size >= 8) return {LoadWord<uint64_t>(at), LoadWord<uint64_t>(at + size - 8)};
  if (size >= 4) return {LoadWord<uint32_t>(at) | uint64_t{LoadWord<uint32_t>(at + size - 4)} << 32, 0};
  if (size == 0) return {};
  return {uint64_t{static_cast<uint8_t>(at[0])} | uint64_t{static_cast<uint8_t>(at[size / 2])} << 8 |
              uint64_t{static_cast<uint8_t>(at[size - 1])} << 16,
          0};
}

// A named enum's entries grouped by the length of their names, each group
// in the table's order, with the words of each name: a read compares a text
// with the names of its length only (a command's name is one of about a
// hundred) by two words each, and the first entry that carries it still
// wins.
template <NamedEnum E>
struct EnumNamesByLength {
  static constexpr auto kNames = MsgpackEnumNames(E{});
  static constexpr size_t kCount = kNames.entries.size();
  static_assert(kCount <= UINT16_MAX);
  static constexpr size_t kLongest = [] {
    size_t longest = 0;
    for (const EnumName<E>& entry : kNames.entries) longest = entry.name.size() > longest ? entry.name.size() : longest;
    return longest;
  }();
  struct Groups {
    // Indices of the entries, by the length of their names, and their
    // names' words in the same order.
    std::array<uint16_t, kCount> order{};
    std::array<TextWords, kCount> words{};
    // The names of length L are order[first[L]] up to order[first[L + 1]].
    std::array<uint16_t, kLongest + 2> first{};
  };
  static constexpr Groups kGroups = [] {
    Groups groups;
    uint16_t at = 0;
    for (size_t length = 0; length <= kLongest; ++length) {
      groups.first[length] = at;
      for (size_t i = 0; i < kCount; ++i) {
        if (kNames.entries[i].name.size() != length) continue;
        groups.words[at] = WordsOf(kNames.entries[i].name);
        groups.order[at++] = static_cast<uint16_t>(i);
      }
    }
    groups.first[kLongest + 1] = at;
    return groups;
  }();

  // The entry whose name is `text`, null when none is.
  [[gnu::always_inline]] static const EnumName<E>* Find(std::string_view text) {
    const size_t length = text.size();
    if (length > kLongest) return nullptr;
    const TextWords words = WordsOf(text);
    for (size_t i = kGroups.first[length]; i < kGroups.first[length + 1]; ++i) {
      if (kGroups.words[i] != words) continue;
      const EnumName<E>& entry = kNames.entries[kGroups.order[i]];
      if (length <= 16 || std::memcmp(entry.name.data() + 8, text.data() + 8, length - 16) == 0) return &entry;
    }
    return nullptr;
  }
};
}  // namespace detail

template <NamedEnum E>
base::Result<> DecodeEnum(Reader& reader, E& out) {
  using Lookup = detail::EnumNamesByLength<E>;
  base::Result<std::string_view> text = reader.ReadString();
  if (!text) return base::Fail(text.error());
  if (const EnumName<E>* entry = Lookup::Find(*text)) {
    out = entry->value;
    return {};
  }
  return base::Fail(base::Errorf(Lookup::kNames.unknown_name, *text));
}

// DecodeEnum's fast path, for a fixstr that names a value: reads it inline
// and without a Result; false consumes nothing and leaves the value (and a
// failure) to the enum's readers. As those, it needs a level of nesting
// left for the value.
template <NamedEnum E>
[[gnu::always_inline]] inline bool ReadShortEnum(Reader& reader, E& out) {
  std::string_view text;
  if (reader.depth() >= Reader::kMaxDepth || !reader.PeekFixstr(text)) return false;
  const EnumName<E>* entry = detail::EnumNamesByLength<E>::Find(text);
  if (entry == nullptr) return false;
  reader.TakeFixstr(text);
  out = entry->value;
  return true;
}

// ---- raw bytes ----

// The undecoded bytes of one value, kept for later (empty for nil). Written
// back as they are; empty writes nil.
struct Raw {
  std::string bytes;

  base::Result<> UnmarshalMsgpack(std::string value) {
    bytes = std::move(value);
    return {};
  }
  base::Result<> EncodeMsgpack(Writer& writer) const {
    if (bytes.empty()) {
      writer.WriteNil();
    } else {
      writer.WriteRaw(bytes);
    }
    return {};
  }
  friend bool operator==(const Raw&, const Raw&) = default;
};

// The undecoded bytes of one value as the RawValue hook gets them: shared
// with the input where the input is shared, where they start in the file,
// and the arena of the read they were cut out in (null outside Unmarshal).
struct RawValue {
  SharedBytes bytes;
  size_t origin = 0;
  ArenaRef arena;
  // The bytes passed Reader::SkipIfShortest(kMaxShortestLevels) as they
  // were first read (Reader::KnownValue).
  bool shortest = false;
};

// ---- the generic reader and writer ----

// Reads the next value into `out` by the form of T.
template <class T>
base::Result<> ReadAny(Reader& reader, T& out);
// Writes `value` in the form of T.
template <class T>
base::Result<> WriteAny(Writer& writer, const T& value);

// A value as a complete byte string.
template <class T>
base::Result<std::string> Marshal(const T& value) {
  Writer writer;
  if (base::Result<> written = WriteAny(writer, value); !written) return base::Fail(written.error());
  return writer.Take();
}
// The first value of `bytes` into `out` (bytes after it are not looked at).
// Running out of memory is a failure like any other (no exception escapes):
// the memory budget keeps input from asking for more than a small multiple
// of its size, but that may still be more than the system has. Failures
// name offsets from `origin`, where the bytes start in their file.
// The records behind shared pointers that one Unmarshal makes share an
// arena (arena.h).
template <class T>
base::Result<> Unmarshal(std::string_view bytes, T& out, size_t origin = 0);
// The same for shared bytes: raw values inside them (the SharedBytes hook
// above) share their owner instead of copying.
template <class T>
base::Result<> Unmarshal(const SharedBytes& bytes, T& out, size_t origin = 0);
// The same with the records made in `arena` (a new one when null).
template <class T>
base::Result<> UnmarshalInArena(const SharedBytes& bytes, T& out, size_t origin, BlockArena* arena);

namespace detail {

template <class T>
concept HasOwnDecoder = requires(T& t, Reader& r) {
  { t.DecodeMsgpack(r) } -> std::same_as<base::Result<>>;
};
template <class T>
concept HasOwnEncoder = requires(const T& t, Writer& w) {
  { t.EncodeMsgpack(w) } -> std::same_as<base::Result<>>;
};
template <class T>
concept HasPlacedRawDecoder = requires(T& t, std::string bytes, size_t origin) {
  { t.UnmarshalMsgpack(std::move(bytes), origin) } -> std::same_as<base::Result<>>;
};
template <class T>
concept HasSharedRawDecoder = requires(T& t, RawValue raw) {
  { t.UnmarshalMsgpack(std::move(raw)) } -> std::same_as<base::Result<>>;
};
template <class T>
concept HasRawDecoder = HasSharedRawDecoder<T> || HasPlacedRawDecoder<T> || requires(T& t, std::string bytes) {
  { t.UnmarshalMsgpack(std::move(bytes)) } -> std::same_as<base::Result<>>;
};
// A field table in the record, or beside it (record_codec.h).
template <class T>
concept HasFields = requires { T::MsgpackFields(); } || requires { MsgpackFields(RecordTag<T>{}); };
// A reader and writer compiled elsewhere (record_codec.h).
template <class T>
concept HasRecordReader = requires(Reader& reader, T& out) { RecordCodec<T>::Read(reader, out); };
template <class T>
concept HasRecordWriter = requires(Writer& writer, const T& value) { RecordCodec<T>::Write(writer, value); };
template <class T>
concept HasNullValue = requires {
  { T::Null() } -> std::same_as<T>;
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <class K, class V, class H, class E, class A>
struct IsMap<std::unordered_map<K, V, H, E, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsUniquePtr : std::false_type {};
template <class T>
struct IsUniquePtr<std::unique_ptr<T>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
// The types that stand for a value or null.
template <class T>
concept Nullable = IsOptional<T>::value || IsUniquePtr<T>::value || IsSharedPtr<T>::value;

template <class>
inline constexpr bool kNoForm = false;

// What the memory budget (Reader::Charge) counts for a heap block beside its
// contents, and for one entry of a dictionary.
inline constexpr uint64_t kHeapBlockOverhead = 16;
template <class T>
inline constexpr uint64_t kMapNodeSize =
    sizeof(typename T::key_type) + sizeof(typename T::mapped_type) + 2 * sizeof(void*) + kHeapBlockOverhead;

inline std::string_view AsChars(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The value's own codec: a record's EncodeMsgpack/DecodeMsgpack, an enum's
// names.
template <class T>
concept SelfCoded = HasOwnDecoder<T> || NamedEnum<T>;
template <class T>
base::Result<> DecodeSelf(Reader& reader, T& out) {
  if constexpr (NamedEnum<T>) {
    return DecodeEnum(reader, out);
  } else {
    return out.DecodeMsgpack(reader);
  }
}
template <class T>
base::Result<> EncodeSelf(Writer& writer, const T& value) {
  if constexpr (NamedEnum<T>) {
    return EncodeEnum(writer, value);
  } else {
    return value.EncodeMsgpack(writer);
  }
}

template <class F>
inline constexpr bool kComputed = std::is_same_v<typename F::CodecType, ComputedForm>;
template <class F>
inline constexpr bool kIgnored = std::is_same_v<F, IgnoredKey>;

// True when every entry of the table is a member with a key.
template <class Fields>
inline constexpr bool kWritable = false;
template <class... F>
inline constexpr bool kWritable<std::tuple<F...>> = !((kComputed<F> || kIgnored<F>) || ...);

// A computed member's key is empty: an empty key from the input lands on it
// and is then treated as a key that no field carries.
template <class F>
[[gnu::always_inline]] constexpr bool CarriesKey(const F& field, std::string_view key) {
  return SameText(field.key, key) || (!field.alias.empty() && SameText(field.alias, key));
}

template <class R, class F>
base::Result<> WriteField(Writer& writer, const R& record, const F& field) {
  const auto& member = record.*(field.member);
  if constexpr (std::is_same_v<typename F::CodecType, TypeForm>) {
    return WriteAny(writer, member);
  } else {
    return F::CodecType::Write(writer, member);
  }
}

// A type with its own codec may have its reader's fast path beside it,
//   static bool ReadShortForm(Reader& reader, T& out);
// which reads the next value as DecodeMsgpack does when it takes the form
// that the fast path knows, and otherwise consumes nothing and returns
// false.
template <class T>
concept HasShortRead = requires(Reader& reader, T& out) {
  { T::ReadShortForm(reader, out) } -> std::same_as<bool>;
};

// A member read by its codec when the value takes one of the shortest
// forms that nearly every value of our writer takes (Reader::Take*), inline
// and without a Result: true when it was read so, as the codec reads it;
// false consumes nothing and leaves the value to the codec's reader, which
// gives its failures. A record's read spends most of its time on its
// members, one at a time, through several calls each otherwise.
template <class Codec, class T>
[[gnu::always_inline]] inline bool ReadShortForm(Reader& reader, T& out) {
  constexpr bool kTypeForm = std::is_same_v<Codec, TypeForm>;
  if constexpr (std::is_same_v<T, bool>) {
    if constexpr (kTypeForm) return reader.TakeBool(out);
  } else if constexpr (std::is_integral_v<T>) {
    if constexpr (kTypeForm || std::is_same_v<Codec, ShortestInt> || std::is_same_v<Codec, Int64Form>) {
      // A positive fixint fits every integer type, a uint 8 those that hold
      // 255.
      uint8_t value = 0;
      if constexpr (std::numeric_limits<T>::max() >= 0xff) {
        if (!reader.TakeUint8(value)) return false;
      } else {
        if (!reader.TakeFixint(value)) return false;
      }
      out = static_cast<T>(value);
      return true;
    }
  } else if constexpr (NamedEnum<T>) {
    if constexpr (kTypeForm || std::is_same_v<Codec, OwnCodecForm>) return easymsgpack::ReadShortEnum(reader, out);
  } else if constexpr (std::is_same_v<T, Text>) {
    if constexpr (kTypeForm) {
      size_t size = 0;
      uint64_t chars = 0;
      if (!reader.TakeShortFixstr(size, chars)) return false;
      out = Text::Inline(size, chars);
      return true;
    }
  } else if constexpr (std::is_same_v<T, std::string>) {
    if constexpr (kTypeForm) {
      std::string_view text;
      if (!reader.TakeFixstr(text)) return false;
      out.assign(text.data(), text.size());
      return true;
    }
  } else if constexpr (HasShortRead<T>) {
    // As its own reader, which the generic reader calls with a level of
    // nesting for the value.
    if constexpr (kTypeForm) return reader.depth() < Reader::kMaxDepth && T::ReadShortForm(reader, out);
  }
  return false;
}

// What became of one key of a record.
enum class KeyRead {
  kRead,
  kUnknown,      // no field carries it; nothing was read
  kReadFailed,   // the reader failed on its value
  kHookFailed,   // the field's after-read hook failed
};

// Inline in the record's reader, where the field is a constant: its key,
// its hook and its member fold into the code.
template <class R, class F>
[[gnu::always_inline]] inline KeyRead ReadField(Reader& reader, R& record, const F& field, base::Result<>& result) {
  if constexpr (kComputed<F>) {
    return KeyRead::kUnknown;
  } else if constexpr (kIgnored<F>) {
    result = reader.Skip();
    return result ? KeyRead::kRead : KeyRead::kReadFailed;
  } else {
    // `result` (a success as it comes) takes only a failure: a read of every
    // key of every record, and an assignment of the result is a call.
    auto& member = record.*(field.member);
    if (!ReadShortForm<typename F::CodecType>(reader, member)) {
      base::Result<> read = [&] {
        if constexpr (std::is_same_v<typename F::CodecType, TypeForm>) {
          return ReadAny(reader, member);
        } else {
          return F::CodecType::Read(reader, member);
        }
      }();
      if (!read) {
        result = std::move(read);
        return KeyRead::kReadFailed;
      }
    }
    if (field.after_read != nullptr) {
      if (base::Result<> hooked = field.after_read(record); !hooked) {
        result = std::move(hooked);
        return KeyRead::kHookFailed;
      }
    }
    return KeyRead::kRead;
  }
}

// Reads the value of `key` into the field that carries it, marking the
// field's bit in `seen`.
template <class R, class Fields, size_t... I>
[[gnu::always_inline]] inline KeyRead ReadByKey(Reader& reader, R& record, std::string_view key, const Fields& fields,
                                                base::Result<>& result, uint64_t& seen, std::index_sequence<I...>) {
  KeyRead outcome = KeyRead::kUnknown;
  ((CarriesKey(std::get<I>(fields), key) &&
    (outcome = ReadField(reader, record, std::get<I>(fields), result), seen |= uint64_t{1} << (I % 64), true)) ||
   ...);
  return outcome;
}

// The bits of the fields that every save holds (Required), and of those
// whose nil is no value.
template <class Fields, size_t... I>
constexpr uint64_t RequiredFields(const Fields& fields, std::index_sequence<I...>) {
  return ((std::get<I>(fields).required ? uint64_t{1} << (I % 64) : 0) | ... | 0);
}
template <class Fields, size_t... I>
constexpr uint64_t NilLostFields(const Fields& fields, std::index_sequence<I...>) {
  return (
      (std::get<I>(fields).required && !std::get<I>(fields).nil_is_value ? uint64_t{1} << (I % 64) : 0) | ... | 0);
}
// The key of the first required field whose bit `seen` lacks.
template <class Fields, size_t... I>
std::string_view FirstMissing(const Fields& fields, uint64_t missing, std::index_sequence<I...>) {
  std::string_view key;
  auto take = [&](size_t index, std::string_view field) {
    if ((missing & (uint64_t{1} << (index % 64))) == 0) return false;
    key = field;
    return true;
  };
  (take(I, std::get<I>(fields).key) || ...);
  return key;
}
// A required key that the record's map did not hold, or held as nil.
base::Error MissingKey(std::string_view name, std::string_view read_failure, std::string_view key, bool nil);

// True when no two fields share a key (aliases included).
template <class Fields, size_t... I>
constexpr bool UniqueKeys(const Fields& fields, std::index_sequence<I...>) {
  constexpr size_t kCount = sizeof...(I);
  const std::string_view keys[] = {std::string_view(), std::get<I>(fields).key...};
  const std::string_view aliases[] = {std::string_view(), std::get<I>(fields).alias...};
  for (size_t i = 1; i <= kCount; ++i) {
    for (size_t j = i + 1; j <= kCount; ++j) {
      if (!keys[i].empty() && keys[i] == keys[j]) return false;
    }
  }
  // Aliases are few: each against every key and later alias.
  for (size_t i = 1; i <= kCount; ++i) {
    if (aliases[i].empty()) continue;
    for (size_t j = 1; j <= kCount; ++j) {
      if (aliases[i] == keys[j] || (j > i && aliases[i] == aliases[j])) return false;
    }
  }
  return true;
}

// Where in a record the reader failed.
enum class ReadPlace { kHeader, kKey, kValue };

// A failure of the reader inside the record: named by the record's text
// (`read_failure`, a format of the name and the failure) when it has one,
// else by the record's name and the place: "Room: ..." for the header,
// "Room: key: ..." for a key, "Room.events: ..." for a value.
base::Error ReadFailure(std::string_view name, std::string_view read_failure, ReadPlace place, std::string_view key,
                        base::Error error);
// A key that no field carries, refused by the record's text.
base::Error UnknownKey(std::string_view name, std::string_view unknown_key, std::string_view key);

// The record's table: its own MsgpackFields, or the one beside it.
template <class R>
constexpr auto FieldsOf() {
  if constexpr (requires { R::MsgpackFields(); }) {
    return R::MsgpackFields();
  } else {
    return MsgpackFields(RecordTag<R>{});
  }
}
// Evaluated once per record.
template <class R>
inline constexpr auto kFieldsOf = FieldsOf<R>();

// The record's map, without a nesting level of its own: for a record's own
// DecodeMsgpack, whose caller holds one already.
template <class R>
base::Result<> ReadRecordFields(Reader& reader, R& record) {
  constexpr const auto& kSpec = kFieldsOf<R>;
  using Fields = std::remove_cv_t<decltype(kSpec.fields)>;
  using Indices = std::make_index_sequence<std::tuple_size_v<Fields>>;
  static_assert(UniqueKeys(kSpec.fields, Indices()), "two fields of the record share a key");
  static_assert(FieldsCoverMembers<R, Fields>(), "the field table leaves out a member of the record");
  constexpr uint64_t kRequired = RequiredFields(kSpec.fields, Indices());
  constexpr uint64_t kNilLost = NilLostFields(kSpec.fields, Indices());
  static_assert(kRequired == 0 || std::tuple_size_v<Fields> <= 64, "required fields in a table of over 64 fields");
  uint64_t seen = 0;
  // The required fields whose value was nil, which no read made up for.
  [[maybe_unused]] uint64_t nilled = 0;
  base::Result<int64_t> length = reader.ReadMapLen();
  if (!length) return base::Fail(ReadFailure(kSpec.name, kSpec.read_failure, ReadPlace::kHeader, {}, length.error()));
  for (int64_t i = 0; i < *length; ++i) {
    std::string_view key;
    if (!reader.TakeFixstr(key)) {
      base::Result<std::string_view> read = reader.ReadString();
      if (!read) return base::Fail(ReadFailure(kSpec.name, kSpec.read_failure, ReadPlace::kKey, {}, read.error()));
      key = *read;
    }
    base::Result<> result;
    [[maybe_unused]] const uint64_t before = seen;
    [[maybe_unused]] const bool nil = kNilLost != 0 && reader.NextIsNil();
    switch (ReadByKey(reader, record, key, kSpec.fields, result, seen, Indices())) {
      case KeyRead::kRead:
        break;
      case KeyRead::kUnknown:
        if (kSpec.strict_keys) return base::Fail(UnknownKey(kSpec.name, kSpec.unknown_key, key));
        if (base::Result<> skipped = reader.Skip(); !skipped) {
          return base::Fail(ReadFailure(kSpec.name, kSpec.read_failure, ReadPlace::kValue, key, skipped.error()));
        }
        break;
      case KeyRead::kReadFailed:
        return base::Fail(ReadFailure(kSpec.name, kSpec.read_failure, ReadPlace::kValue, key, result.error()));
      case KeyRead::kHookFailed:
        return result;
    }
    if constexpr (kRequired != 0) {
      // Nil is no value of a required field (unless it is one of its
      // values): it stays unseen.
      if (nil) {
        const uint64_t fresh = seen & ~before & kNilLost;
        nilled |= fresh;
        seen &= ~fresh;
      }
    }
  }
  if constexpr (kRequired != 0) {
    if (const uint64_t missing = kRequired & ~seen; missing != 0) {
      const uint64_t first = missing & (~missing + 1);
      return base::Fail(MissingKey(kSpec.name, kSpec.read_failure, FirstMissing(kSpec.fields, first, Indices()),
                                   (nilled & first) != 0));
    }
  }
  if constexpr (kSpec.has_after_read) return kSpec.after_read(record);
  return {};
}

template <class R>
base::Result<> ReadRecord(Reader& reader, R& record) {
  NestingLevel level(reader);
  if (!level.ok()) return base::Fail("%s: %w", kFieldsOf<R>.name, level.error());
  return ReadRecordFields(reader, record);
}

template <class R>
base::Result<> WriteRecord(Writer& writer, const R& record) {
  constexpr const auto& kSpec = kFieldsOf<R>;
  static_assert(kWritable<std::remove_cv_t<decltype(kSpec.fields)>>,
                "a record with computed members or ignored keys is written by its own codec");
  static_assert(FieldsCoverMembers<R, decltype(kSpec.fields)>(), "the field table leaves out a member of the record");
  writer.WriteMapHeader(std::tuple_size_v<decltype(kSpec.fields)>);
  base::Result<> result;
  auto write = [&](const auto& field) {
    writer.WriteString(field.key);
    result = WriteField(writer, record, field);
    if (!result) result = base::Fail("%s.%s: %w", kSpec.name, field.key, result.error());
    return result.has_value();
  };
  std::apply([&](const auto&... field) { (write(field) && ...); }, kSpec.fields);
  return result;
}

// Runs `read` for each of the `length` elements, naming the index of a
// failing one.
template <class ReadElement>
base::Result<> ReadElements(int64_t length, ReadElement read) {
  for (int64_t i = 0; i < length; ++i) {
    if (base::Result<> result = read(); !result) return base::Fail("index %d: %w", i, result.error());
  }
  return {};
}

// How a failure inside a map's value names its entry: a text key quoted (an
// asset's path, a table's name), a number as it is, any other key by its
// index among the entries.
template <class K>
std::string KeyText(const K& key, int64_t index) {
  if constexpr (std::is_convertible_v<const K&, std::string_view>) {
    return base::Sprintf("%q", std::string_view(key));
  } else if constexpr (std::is_integral_v<K>) {
    return base::Sprintf("%d", static_cast<int64_t>(key));
  } else {
    return base::Sprintf("index %d", index);
  }
}

// The read of Unmarshal: in `arena` (a new one when null) and holding its
// mutex, and out of memory as a failure.
template <class T>
base::Result<> ReadInArena(Reader& reader, T& out, BlockArena* shared_arena) {
  try {
    const ArenaRef arena = shared_arena != nullptr ? ArenaRef(shared_arena) : ArenaRef::Adopt(BlockArena::New());
    const ArenaLock lock(arena.get());
    reader.set_arena(arena.get());
    base::Result<> read = ReadAny(reader, out);
    reader.set_arena(nullptr);
    return read;
  } catch (const std::bad_alloc&) {
    return base::Fail(OutOfMemory(reader));
  } catch (const std::length_error&) {
    return base::Fail(OutOfMemory(reader));
  }
}

}  // namespace detail

template <class T>
base::Result<> Unmarshal(std::string_view bytes, T& out, size_t origin) {
  Reader reader(bytes, 0, origin);
  return detail::ReadInArena(reader, out, nullptr);
}
template <class T>
base::Result<> Unmarshal(const SharedBytes& bytes, T& out, size_t origin) {
  return UnmarshalInArena(bytes, out, origin, nullptr);
}
template <class T>
base::Result<> UnmarshalInArena(const SharedBytes& bytes, T& out, size_t origin, BlockArena* arena) {
  Reader reader(bytes, 0, origin);
  return detail::ReadInArena(reader, out, arena);
}

template <class T>
base::Result<> OwnCodecForm::Read(Reader& reader, T& out) {
  NestingLevel level(reader);
  if (!level.ok()) return base::Fail(level.error());
  return detail::DecodeSelf(reader, out);
}
template <class T>
base::Result<> OwnCodecForm::Write(Writer& writer, const T& value) {
  return detail::EncodeSelf(writer, value);
}

template <class T>
base::Result<> ReadAny(Reader& reader, T& out) {
  if constexpr (std::is_same_v<T, Value>) {
    return ReadValue(reader, out);
  } else if constexpr (detail::SelfCoded<T>) {
    if (reader.NextIsNil()) {
      if constexpr (detail::HasNullValue<T>) {
        out = T::Null();
      } else {
        out = T{};
      }
      return reader.ReadNil();
    }
    NestingLevel level(reader);
    if (!level.ok()) return base::Fail(level.error());
    return detail::DecodeSelf(reader, out);
  } else if constexpr (detail::HasRawDecoder<T>) {
    if (reader.NextIsNil()) {
      out = T{};
      return reader.ReadNil();
    }
    const size_t origin = reader.offset();
    if constexpr (detail::HasSharedRawDecoder<T>) {
      bool shortest = false;
      base::Result<SharedBytes> shared = reader.ReadShared(&shortest);
      if (!shared) return base::Fail(shared.error());
      return out.UnmarshalMsgpack(RawValue{*std::move(shared), origin, ArenaRef(reader.arena()), shortest});
    } else {
      base::Result<std::string_view> raw = reader.ReadRaw();
      if (!raw) return base::Fail(raw.error());
      if constexpr (detail::HasPlacedRawDecoder<T>) {
        return out.UnmarshalMsgpack(std::string(*raw), origin);
      } else {
        return out.UnmarshalMsgpack(std::string(*raw));
      }
    }
  } else if constexpr (detail::HasRecordReader<T>) {
    return RecordCodec<T>::Read(reader, out);
  } else if constexpr (detail::HasFields<T>) {
    return detail::ReadRecord(reader, out);
  } else if constexpr (std::is_same_v<T, bool>) {
    base::Result<bool> value = reader.ReadBool();
    if (!value) return base::Fail(value.error());
    out = *value;
    return {};
  } else if constexpr (std::is_integral_v<T>) {
    base::Result<T> value = reader.ReadInteger<T>();
    if (!value) return base::Fail(value.error());
    out = *value;
    return {};
  } else if constexpr (std::is_enum_v<T>) {
    std::underlying_type_t<T> number{};
    if (base::Result<> read = ReadAny(reader, number); !read) return read;
    out = static_cast<T>(number);
    return {};
  } else if constexpr (std::is_floating_point_v<T>) {
    base::Result<double> value = reader.ReadFloat64();
    if (!value) return base::Fail(value.error());
    out = static_cast<T>(*value);
    return {};
  } else if constexpr (std::is_same_v<T, std::string>) {
    base::Result<std::string_view> text = reader.ReadString();
    if (!text) return base::Fail(text.error());
    out.assign(text->data(), text->size());
    return {};
  } else if constexpr (std::is_same_v<T, Text>) {
    base::Result<std::string_view> text = reader.ReadString();
    if (!text) return base::Fail(text.error());
    out = Text::InArena(*text, reader.arena());
    return {};
  } else if constexpr (std::is_same_v<T, Bytes>) {
    base::Result<std::string_view> bytes = reader.ReadString();
    if (!bytes) return base::Fail(bytes.error());
    out.assign(bytes->begin(), bytes->end());
    return {};
  } else if constexpr (detail::IsVector<T>::value) {
    NestingLevel level(reader);
    if (!level.ok()) return base::Fail(level.error());
    base::Result<int64_t> length = reader.ReadArrayLen();
    if (!length) return base::Fail(length.error());
    out.clear();
    if (*length <= 0) return {};
    if (base::Result<> charged = reader.Charge(static_cast<uint64_t>(*length), sizeof(typename T::value_type));
        !charged) {
      return charged;
    }
    if constexpr (std::is_same_v<typename T::allocator_type, ValueAllocator<typename T::value_type>>) {
      // A list that can live in an arena is made in the read's.
      out = T(typename T::allocator_type(reader.arena()));
    }
    out.reserve(static_cast<size_t>(*length));
    if constexpr (std::is_same_v<T, std::vector<int64_t>>) {
      return reader.ReadInt64Elements(*length, out);
    } else {
      return detail::ReadElements(*length, [&]() -> base::Result<> {
        if constexpr (std::is_same_v<typename T::value_type, bool>) {
          bool element = false;
          base::Result<> read = ReadAny(reader, element);
          out.push_back(element);
          return read;
        } else {
          return ReadAny(reader, out.emplace_back());
        }
      });
    }
  } else if constexpr (detail::IsMap<T>::value) {
    NestingLevel level(reader);
    if (!level.ok()) return base::Fail(level.error());
    base::Result<int64_t> length = reader.ReadMapLen();
    if (!length) return base::Fail(length.error());
    out.clear();
    if (*length <= 0) return {};
    if (base::Result<> charged = reader.Charge(static_cast<uint64_t>(*length), detail::kMapNodeSize<T>); !charged) {
      return charged;
    }
    for (int64_t i = 0; i < *length; ++i) {
      typename T::key_type key{};
      if (base::Result<> read = ReadAny(reader, key); !read) return base::Fail("index %d: %w", i, read.error());
      typename T::mapped_type value{};
      if (base::Result<> read = ReadAny(reader, value); !read) {
        return base::Fail("%s: %w", detail::KeyText(key, i), read.error());
      }
      out.insert_or_assign(std::move(key), std::move(value));
    }
    return {};
  } else if constexpr (detail::Nullable<T>) {
    if (reader.NextIsNil()) {
      out.reset();
      return reader.ReadNil();
    }
    using Element = std::remove_cvref_t<decltype(*out)>;
    if constexpr (detail::IsOptional<T>::value) {
      out.emplace();
    } else {
      base::Result<> charged = reader.Charge(1, sizeof(Element) + detail::kHeapBlockOverhead);
      if (!charged) return charged;
      if constexpr (detail::IsUniquePtr<T>::value) {
        out = std::make_unique<Element>();
      } else {
        out = MakeShared<Element>(reader.arena());
      }
    }
    return ReadAny(reader, *out);
  } else {
    static_assert(detail::kNoForm<T>, "easymsgpack: this type has no MessagePack form");
  }
}

template <class T>
base::Result<> WriteAny(Writer& writer, const T& value) {
  if constexpr (std::is_same_v<T, Value>) {
    WriteValue(writer, value);
  } else if constexpr (detail::HasOwnEncoder<T> || NamedEnum<T>) {
    return detail::EncodeSelf(writer, value);
  } else if constexpr (detail::HasRecordWriter<T>) {
    return RecordCodec<T>::Write(writer, value);
  } else if constexpr (detail::HasFields<T>) {
    return detail::WriteRecord(writer, value);
  } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
    writer.WriteNil();
  } else if constexpr (std::is_same_v<T, bool>) {
    writer.WriteBool(value);
  } else if constexpr (std::is_integral_v<T>) {
    return ShortestInt::Write(writer, value);
  } else if constexpr (std::is_enum_v<T>) {
    return WriteAny(writer, static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (std::is_same_v<T, float>) {
    writer.WriteFloat32(value);
  } else if constexpr (std::is_same_v<T, double>) {
    writer.WriteFloat64(value);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    writer.WriteString(value);
  } else if constexpr (std::is_same_v<T, Bytes>) {
    writer.WriteBinary(detail::AsChars(value));
  } else if constexpr (detail::IsVector<T>::value) {
    writer.WriteArrayHeader(value.size());
    int64_t index = 0;
    for (const auto& element : value) {
      if (base::Result<> written = WriteAny(writer, element); !written) {
        return base::Fail("index %d: %w", index, written.error());
      }
      ++index;
    }
  } else if constexpr (detail::IsMap<T>::value) {
    writer.WriteMapHeader(value.size());
    for (const auto& [key, element] : value) {
      if (base::Result<> written = WriteAny(writer, key); !written) return written;
      if (base::Result<> written = WriteAny(writer, element); !written) return written;
    }
  } else if constexpr (detail::Nullable<T> || std::is_pointer_v<T>) {
    if (!value) {
      writer.WriteNil();
      return {};
    }
    return WriteAny(writer, *value);
  } else {
    static_assert(detail::kNoForm<T>, "easymsgpack: this type has no MessagePack form");
  }
  return {};
}

// A record's own DecodeMsgpack that reads through a staging record (a
// record derived from T, with the fields and hooks above): reads `staging`
// without a nesting level of its own, as the caller holds one, then keeps
// its T part in `out`, also when the read failed part-way.
template <class Staging, class T>
base::Result<> ReadStaged(Reader& reader, T& out, Staging staging = Staging{}) {
  static_assert(std::is_base_of_v<T, Staging>, "a staging record derives from the record it reads");
  base::Result<> read = detail::ReadRecordFields(reader, staging);
  out = std::move(static_cast<T&>(staging));
  return read;
}

// ---- saved records ----
//
// The saved part of an object of the running game (its items, a tween, an
// interpreter's cursor) is one aggregate record, declared in the object's
// class with its field table; the object keeps it as one member beside what
// is not saved (caches, values derived from it) and reads and writes it with
// these two (CONTRIBUTING.md has the whole pattern).

// Reads the record's map into `staging` and moves it into `record` only when
// the whole map read, with the table's after-read hook: a failed read leaves
// `record` as it was. By default the staging copy starts as `record`, so a
// missing key keeps its field; a reader whose missing keys are empty passes
// a fresh record. A staging record derived from R, with a table of its own,
// reads what R cannot hold as read (texts parsed by a hook); its R part is
// moved. Without a nesting level of its own, as the caller's codec holds one.
template <class R, class Refs>
base::Result<> CheckSaved(const R& record, const Refs& refs);

namespace detail {
template <class F>
inline constexpr bool kDecided = !std::is_same_v<typename F::CheckType, Undecided>;
template <class Fields>
inline constexpr bool kAllDecided = false;
template <class... F>
inline constexpr bool kAllDecided<std::tuple<F...>> = (kDecided<F> && ...);
// True when every field of R's table says what its check is.
template <class R>
constexpr bool EveryFieldDecided() {
  return kAllDecided<std::remove_cv_t<decltype(kFieldsOf<R>.fields)>>;
}

template <auto Hook, class R, class Refs>
base::Result<> RunCheck(CheckedBy<Hook>, const R& record, const Refs& refs, std::string_view name,
                        std::string_view key) {
  if (base::Result<> checked = Hook(record, refs); !checked) return base::Fail("%s.%s: %w", name, key, checked.error());
  return {};
}
template <class T, class Refs>
base::Result<> CheckValue(const T& value, const Refs& refs);
template <class T, class Refs>
base::Result<> CheckValue(const T& value, const Refs& refs) {
  if constexpr (requires { value.CheckSaved(refs); }) {
    return value.CheckSaved(refs);
  } else if constexpr (IsVector<T>::value) {
    int64_t index = 0;
    for (const auto& element : value) {
      if (base::Result<> checked = CheckValue(element, refs); !checked) {
        return base::Fail("index %d: %w", index, checked.error());
      }
      ++index;
    }
    return {};
  } else if constexpr (IsMap<T>::value) {
    int64_t index = 0;
    for (const auto& [key, element] : value) {
      if (base::Result<> checked = CheckValue(element, refs); !checked) {
        return base::Fail("%s: %w", KeyText(key, index), checked.error());
      }
      ++index;
    }
    return {};
  } else if constexpr (Nullable<T>) {
    if (!value) return {};
    return CheckValue(*value, refs);
  } else {
    static_assert(HasFields<T>, "a field checked inside holds neither saved objects nor records");
    return CheckSaved(value, refs);
  }
}

template <class R, class Refs, class F>
base::Result<> CheckOne(const R& record, const Refs& refs, const F& field) {
  if constexpr (std::is_same_v<typename F::CheckType, NothingToCheckForm>) {
    return {};
  } else if constexpr (std::is_same_v<typename F::CheckType, CheckedInsideForm>) {
    if (base::Result<> checked = CheckValue(record.*(field.member), refs); !checked) {
      return base::Fail("%s.%s: %w", kFieldsOf<R>.name, field.key, checked.error());
    }
    return {};
  } else {
    return RunCheck(typename F::CheckType{}, record, refs, kFieldsOf<R>.name, field.key);
  }
}
}  // namespace detail

// Checks a saved record against what its references resolve in (the
// project, the asset store, the current room: `refs`), field by field in
// table order; the first failure, named "Record.key: ...", is the result.
// Every field of the table carries its check or says it has none, so a
// field added to a saved record cannot go unchecked by omission.
template <class R, class Refs>
base::Result<> CheckSaved(const R& record, const Refs& refs) {
  static_assert(detail::EveryFieldDecided<R>(), "a field of a saved record says neither its check nor NothingToCheck");
  base::Result<> result;
  auto check = [&](const auto& field) {
    result = detail::CheckOne(record, refs, field);
    return result.has_value();
  };
  std::apply([&](const auto&... field) { (check(field) && ...); }, detail::kFieldsOf<R>.fields);
  return result;
}

template <class R, class Staging = R>
base::Result<> ReadSaved(Reader& reader, R& record, Staging staging) {
  static_assert(std::is_base_of_v<R, Staging>, "a staging record derives from the record it reads");
  static_assert(detail::EveryFieldDecided<Staging>(),
                "a field of a saved record says neither its check nor NothingToCheck");
  if (base::Result<> read = detail::ReadRecordFields(reader, staging); !read) return read;
  record = std::move(static_cast<R&>(staging));
  return {};
}
template <class R>
base::Result<> ReadSaved(Reader& reader, R& record) {
  return ReadSaved(reader, record, R(record));
}

// Writes the record by its table: every field under its key, in table order.
template <class R>
base::Result<> WriteSaved(Writer& writer, const R& record) {
  static_assert(detail::EveryFieldDecided<R>(), "a field of a saved record says neither its check nor NothingToCheck");
  return detail::WriteRecord(writer, record);
}

// The form of a member that nil leaves as it is, where the generic reader
// makes it empty: any other value is read, and the member written, by Codec.
template <class Codec = TypeForm>
struct NilKeepsForm {
  template <class T>
  static base::Result<> Read(Reader& reader, T& out) {
    if (reader.NextIsNil()) return reader.ReadNil();
    if constexpr (std::is_same_v<Codec, TypeForm>) {
      return ReadAny(reader, out);
    } else {
      return Codec::Read(reader, out);
    }
  }
  template <class T>
  static base::Result<> Write(Writer& writer, const T& value) {
    if constexpr (std::is_same_v<Codec, TypeForm>) {
      return WriteAny(writer, value);
    } else {
      return Codec::Write(writer, value);
    }
  }
};
inline constexpr NilKeepsForm<> NilKeeps{};

// A list of int64 written each in the nine-byte int 64 form, read as the
// generic reader reads a list (any integer form; a failure names the index).
struct Int64ElementsForm {
  static base::Result<> Read(Reader& reader, std::vector<int64_t>& out) { return ReadAny(reader, out); }
  static base::Result<> Write(Writer& writer, const std::vector<int64_t>& values) {
    writer.WriteArrayHeader(values.size());
    for (const int64_t value : values) writer.WriteInt64(value);
    return {};
  }
};

}  // namespace easymsgpack

// The definitions of a record's reader and writer declared by
// EASYMSGPACK_EXTERN_RECORD_READER and EASYMSGPACK_EXTERN_RECORD
// (record_codec.h), in the .cpp that holds the record's table.
#define EASYMSGPACK_DEFINE_RECORD_READER(R)                                                \
  base::Result<> easymsgpack::RecordCodec<R>::Read(easymsgpack::Reader& reader, R& out) {  \
    return easymsgpack::detail::ReadRecord(reader, out);                                   \
  }
#define EASYMSGPACK_DEFINE_RECORD(R)                                                                \
  EASYMSGPACK_DEFINE_RECORD_READER(R)                                                               \
  base::Result<> easymsgpack::RecordCodec<R>::Write(easymsgpack::Writer& writer, const R& value) {  \
    return easymsgpack::detail::WriteRecord(writer, value);                                         \
  }
