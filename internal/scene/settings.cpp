/*
 * Turns the settings and permanent records into MessagePack bytes and back, and tells good stored
 * bytes from damaged ones. The MsgpackFields tables tie each saved key to a member and, where the
 * default form will not do, name the form its value takes; Encode and Decode hand a record to
 * easymsgpack, which works from those tables. The Check functions decode a non-empty document and
 * pass on just the error. Encoding and decoding ignore ranges, so a mute of -5 survives a round
 * trip and fails only in CheckVolumes.
 */
#include "internal/scene/settings.h"

#include <utility>

#include "base/fatal.h"
#include "internal/easymsgpack/codec.h"

namespace scene {

// The list forms of the saved records (not in an anonymous namespace: the
// field tables name them).

// A list written as nil while it is empty: the lists only grow, so an empty
// one was never set. Reading takes nil and an array alike.
struct NilWhenEmpty {
  template <class T>
  static base::Result<> Read(easymsgpack::Reader& reader, std::vector<T>& out) {
    return easymsgpack::ReadAny(reader, out);
  }
  template <class T>
  static base::Result<> Write(easymsgpack::Writer& writer, const std::vector<T>& list) {
    // Nil and an empty array both read back as an empty vector, so a default Permanent writes c0
    // for each list and still compares equal after decoding.
    if (list.empty()) {
      writer.WriteNil();
      return {};
    }
    return easymsgpack::WriteAny(writer, list);
  }
};

// The same for int64 values, each in the nine-byte form.
struct Int64ListNilWhenEmpty {
  static base::Result<> Read(easymsgpack::Reader& reader, std::vector<int64_t>& out) {
    return easymsgpack::ReadAny(reader, out);
  }
  static base::Result<> Write(easymsgpack::Writer& writer, const std::vector<int64_t>& list) {
    if (list.empty()) {
      writer.WriteNil();
      return {};
    }
    // The count must match the values that follow. They are written one by one because each takes
    // d3 and eight bytes: 5 fills nine bytes here, where the same number in Score fills one.
    writer.WriteArrayHeader(list.size());
    for (const int64_t value : list) writer.WriteInt64(value);
    return {};
  }
};

namespace {

template <class R>
std::vector<uint8_t> Encode(const R& record) {
  easymsgpack::Writer writer;
  // Callers get bytes and no error, so a failed encoding goes to Fatalf instead of being returned.
  if (base::Result<> written = easymsgpack::WriteAny(writer, record); !written) {
    base::Fatalf("scene: msgpack encoding error: %v", written.error());
  }
  const std::string& bytes = writer.bytes();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

template <class R>
base::Result<R> Decode(std::span<const uint8_t> bytes, const char* name) {
  easymsgpack::Reader reader(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  R record;
  if (base::Result<> read = easymsgpack::ReadAny(reader, record); !read) return base::Fail(read.error());
  // ReadAny stops at the end of the record, so a good document with one c0 appended gets this far
  // without an error and is caught here, with 1 byte remaining.
  if (reader.remaining() != 0) {
    return base::Fail("scene: %s: %d bytes after the record", name, static_cast<int64_t>(reader.remaining()));
  }
  return record;
}

}  // namespace

// A key renamed here turns the old one in stored files into an unknown key: it is skipped and the
// field stays at zero.
constexpr auto MsgpackFields(easymsgpack::RecordTag<Settings>) {
  using easymsgpack::Field;
  return easymsgpack::Record<Settings>("Settings", Field("bgmMute", &Settings::BGMMute),
                                       Field("seMute", &Settings::SEMute),
                                       Field("vibrationDisabled", &Settings::VibrationDisabled),
                                       Field("gamepadStyle", &Settings::GamepadStyle),
                                       Field("fullscreen", &Settings::Fullscreen));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<MinigameData>) {
  using easymsgpack::Field;
  return easymsgpack::Record<MinigameData>("MinigameData", Field("score", &MinigameData::Score),
                                           Field("lastActiveAt", &MinigameData::LastActiveAt, easymsgpack::kInt64Form));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<Permanent>) {
  using easymsgpack::Field;
  return easymsgpack::Record<Permanent>("Permanent", Field("minigame", &Permanent::Minigames, NilWhenEmpty{}),
                                        Field("variables", &Permanent::Variables, Int64ListNilWhenEmpty{}));
}

std::vector<uint8_t> EncodeSettings(const Settings& settings) { return Encode(settings); }
std::vector<uint8_t> EncodePermanent(const Permanent& permanent) { return Encode(permanent); }

base::Result<Settings> DecodeSettings(std::span<const uint8_t> bytes) { return Decode<Settings>(bytes, "Settings"); }
base::Result<Permanent> DecodePermanent(std::span<const uint8_t> bytes) {
  return Decode<Permanent>(bytes, "Permanent");
}

base::Result<void> CheckVolumes(const Settings& settings) {
  // bgmMute is looked at first, so when both are out of range the error names that one.
  const std::pair<const char*, int64_t> mutes[] = {{"bgmMute", settings.BGMMute}, {"seMute", settings.SEMute}};
  for (const auto& [key, mute] : mutes) {
    if (mute < 0 || mute > 100) return base::Fail("scene: Settings.%s: %d is outside 0-100", key, mute);
  }
  return {};
}

base::Result<void> CheckSettings(std::span<const uint8_t> bytes) {
  // Has to come before the decoding, which fails on zero bytes.
  if (bytes.empty()) return {};
  base::Result<Settings> decoded = DecodeSettings(bytes);
  if (!decoded) return base::Fail(decoded.error());
  return CheckVolumes(*decoded);
}

base::Result<void> CheckPermanent(std::span<const uint8_t> bytes) {
  // Every save writes the whole record, never nothing: an empty file lost
  // its contents, and its backup is worth more.
  if (bytes.empty()) return base::Fail("scene: Permanent: the file is empty");
  base::Result<Permanent> decoded = DecodePermanent(bytes);
  if (!decoded) return base::Fail(decoded.error());
  return {};
}

}  // namespace scene
