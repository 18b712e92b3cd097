#include "internal/picture/snapshot.h"

#include "base/fatal.h"
#include "internal/easymsgpack/codec.h"

namespace picture {
namespace {

// The captured value of index, or the live one, captured now.
template <class T, class Ask>
T Capture(std::optional<std::map<int64_t, T>>& captured, int64_t index, Ask ask) {
  if (captured) {
    if (auto it = captured->find(index); it != captured->end()) return it->second;
  } else {
    captured.emplace();
  }
  const T value = ask();
  captured->emplace(index, value);
  return value;
}

// A captured map as its saved form writes it: an empty map for none, the
// values by `writeValue`.
template <class T, class WriteValue>
base::Result<> WriteCaptured(easymsgpack::Writer& writer, const std::optional<std::map<int64_t, T>>& captured,
                             WriteValue writeValue) {
  writer.WriteMapHeader(captured ? captured->size() : 0);
  if (!captured) return {};
  for (const auto& [index, value] : *captured) {
    writer.WriteInt(index);
    if (base::Result<> written = writeValue(writer, value); !written) return written;
  }
  return {};
}

}  // namespace

// The codecs of the captured maps (named, as the field table's code that
// uses them is not file-local).
struct SnapshotNumbersForm {
  static base::Result<> Read(easymsgpack::Reader& reader, std::optional<std::map<int64_t, int64_t>>& out) {
    return easymsgpack::ReadAny(reader, out);
  }
  static base::Result<> Write(easymsgpack::Writer& writer, const std::optional<std::map<int64_t, int64_t>>& captured) {
    return WriteCaptured(writer, captured, [](easymsgpack::Writer& w, int64_t value) -> base::Result<> {
      w.WriteInt64(value);
      return {};
    });
  }
};

struct SnapshotTextsForm {
  static base::Result<> Read(easymsgpack::Reader& reader, std::optional<std::map<int64_t, data::UUID>>& out) {
    return easymsgpack::ReadAny(reader, out);
  }
  static base::Result<> Write(easymsgpack::Writer& writer,
                              const std::optional<std::map<int64_t, data::UUID>>& captured) {
    return WriteCaptured(writer, captured,
                         [](easymsgpack::Writer& w, const data::UUID& id) { return id.EncodeMsgpack(w); });
  }
};

constexpr auto MsgpackFields(easymsgpack::RecordTag<GameStateValuesSnapshot::Saved>) {
  using easymsgpack::Field;
  using S = GameStateValuesSnapshot::Saved;
  return easymsgpack::Record<S>("gameStateValuesSnapshot",
                                Field("globalNumbers", &S::GlobalNumbers, SnapshotNumbersForm{}),
                                Field("argNumbers", &S::ArgNumbers, SnapshotNumbersForm{}),
                                Field("argLocalizedStrings", &S::ArgLocalizedStrings, SnapshotTextsForm{}),
                                Field("localNumbers", &S::LocalNumbers, SnapshotNumbersForm{}))
      .StrictKeys("picture: %s.DecodeMsgpack failed: invalid key: %s")
      .ReadFailures("picture: %s.DecodeMsgpack failed: %w");
}

messagesyntax::GameStateValues& GameStateValuesSnapshot::Original() const {
  if (original_ == nullptr) base::Fatal("picture: a value not captured is read outside of a rendering");
  return *original_;
}

data::UUID GameStateValuesSnapshot::ArgLocalizedStringVariableValue(int64_t interpreterID, int64_t index) {
  if (interpreterID != interpreterID_)
    base::Fatal("picture: unexpected interpreter ID at ArgLocalizedStringVariableValue");
  return Capture(s_.ArgLocalizedStrings, index,
                 [&] { return Original().ArgLocalizedStringVariableValue(interpreterID, index); });
}

int64_t GameStateValuesSnapshot::ArgNumberVariableValue(int64_t interpreterID, int64_t index) {
  if (interpreterID != interpreterID_) base::Fatal("picture: unexpected interpreter ID at ArgNumberVariableValue");
  return Capture(s_.ArgNumbers, index, [&] { return Original().ArgNumberVariableValue(interpreterID, index); });
}

data::UUID GameStateValuesSnapshot::ItemValueString(int64_t itemID) { return Original().ItemValueString(itemID); }

int64_t GameStateValuesSnapshot::LocalNumberVariableValue(int64_t interpreterID, int64_t index) {
  if (interpreterID != interpreterID_) base::Fatal("picture: unexpected interpreter ID at LocalNumberVariableValue");
  return Capture(s_.LocalNumbers, index, [&] { return Original().LocalNumberVariableValue(interpreterID, index); });
}

int64_t GameStateValuesSnapshot::VariableValue(int64_t index) {
  return Capture(s_.GlobalNumbers, index, [&] { return Original().VariableValue(index); });
}

base::Result<> GameStateValuesSnapshot::EncodeMsgpack(easymsgpack::Writer& writer) const {
  return easymsgpack::WriteAny(writer, s_);
}

base::Result<> GameStateValuesSnapshot::DecodeMsgpack(easymsgpack::Reader& reader) {
  Saved read;
  if (base::Result<> result = easymsgpack::ReadStaged(reader, read, Saved{}); !result) return result;
  s_ = std::move(read);
  original_ = nullptr;
  interpreterID_ = 0;
  return {};
}

}  // namespace picture

EASYMSGPACK_DEFINE_RECORD(picture::GameStateValuesSnapshot::Saved)
