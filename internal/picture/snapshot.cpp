/*
 * Answers a text's requests for game values from captured maps first and from the live values
 * second, keeping what the live ones answer. SetOriginal must supply the live values before a
 * rendering. The number and text id getters then go through Capture, while item names and text
 * arguments pass straight to the live side. Requests that carry an interpreter id are checked
 * against the snapshot's own before anything is looked up. The captured maps are all that is
 * saved; decoding replaces them and drops the live values.
 */
#include "internal/picture/snapshot.h"

#include "base/fatal.h"
#include "internal/easymsgpack/codec.h"
#include "internal/messagesyntax/messagesyntax.h"

namespace picture {
namespace {

// The captured value of index, or the live one, captured now; a live
// value refused is not captured, and its error is the answer.
template <class T, class Ask>
base::Result<T> Capture(std::optional<std::map<int64_t, T>>& captured, int64_t index, Ask ask) {
  // With {5: 3} captured, a request for 5 answers 3 without calling `ask`, so it works even when
  // no live values are set.
  if (captured) {
    if (auto it = captured->find(index); it != captured->end()) return it->second;
  }
  base::Result<T> value = ask();
  if (!value) return value;
  // The map is made only after a successful answer; made earlier, a refused value would turn none
  // into an empty map.
  if (!captured) captured.emplace();
  captured->emplace(index, *value);
  return value;
}

// An interpreter id other than the snapshot's is refused, naming the
// operation: a resumed text picture may ask with another one.
base::Result<> CheckInterpreter(int64_t asked, int64_t own, std::string_view operation) {
  if (asked != own) return base::Fail("picture: unexpected interpreter ID at %s", operation);
  return {};
}

// A captured map as its saved form writes it: an empty map for none, the
// values by `writeValue`.
template <class T, class WriteValue>
base::Result<> WriteCaptured(easymsgpack::Writer& writer, const std::optional<std::map<int64_t, T>>& captured,
                             WriteValue writeValue) {
  // The header announces the number of pairs, so exactly that many must follow. The loop keeps to
  // this by writing one index and one value for each entry.
  writer.WriteMapHeader(captured ? captured->size() : 0);
  if (!captured) return {};
  // std::map runs in ascending order of index, so equal captures give equal bytes whatever order
  // they were made in.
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
      // The value takes nine bytes whatever its size: 3 is written as the type byte and eight
      // bytes of number.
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
  // The strings are the keys of the saved form. Renaming one makes saves that hold the old key
  // unreadable, because StrictKeys refuses a key that is not listed. The record's name fills the
  // first %s of both messages.
  return easymsgpack::Record<S>(
             "gameStateValuesSnapshot",
             Field("globalNumbers", &S::GlobalNumbers, SnapshotNumbersForm{}).NothingToCheck(),
             Field("argNumbers", &S::ArgNumbers, SnapshotNumbersForm{}).NothingToCheck(),
             Field("argLocalizedStrings", &S::ArgLocalizedStrings, SnapshotTextsForm{}).NothingToCheck(),
             Field("localNumbers", &S::LocalNumbers, SnapshotNumbersForm{}).NothingToCheck())
      .StrictKeys("picture: %s.DecodeMsgpack failed: invalid key: %s")
      .ReadFailures("picture: %s.DecodeMsgpack failed: %w");
}

// Only the addresses of the two roles are kept, not that of `original`. A null `original` clears
// them, and what has been captured stays.
void GameStateValuesSnapshot::SetOriginal(const messagesyntax::GameStateValues* original, int64_t interpreterID) {
  values_ = original ? &original->Values : nullptr;
  interpreters_ = original ? &original->Interpreters : nullptr;
  interpreterID_ = interpreterID;
}

world::Values& GameStateValuesSnapshot::OriginalValues() const {
  if (values_ == nullptr) base::Fatal("picture: a value not captured is read outside of a rendering");
  return *values_;
}

world::InterpreterVariables& GameStateValuesSnapshot::OriginalInterpreters() const {
  if (interpreters_ == nullptr) base::Fatal("picture: a value not captured is read outside of a rendering");
  return *interpreters_;
}

base::Result<int64_t> GameStateValuesSnapshot::VariableValue(int64_t index) {
  return Capture(s_.GlobalNumbers, index, [&] { return OriginalValues().VariableValue(index); });
}

base::Result<data::UUID> GameStateValuesSnapshot::ItemValueString(int64_t itemID) {
  // Not captured, so this needs live values at every call, not just at the first one.
  return OriginalValues().ItemValueString(itemID);
}

base::Result<int64_t> GameStateValuesSnapshot::ArgNumberVariableValue(int64_t interpreterID, int64_t index) {
  // The captured maps are keyed by index alone. Without this check, argument 1 of another
  // interpreter would be answered with the captured argument 1 of this one.
  if (base::Result<> own = CheckInterpreter(interpreterID, interpreterID_, "ArgNumberVariableValue"); !own) {
    return base::Fail(own.error());
  }
  return Capture(s_.ArgNumbers, index,
                 [&] { return OriginalInterpreters().ArgNumberVariableValue(interpreterID, index); });
}

base::Result<std::string> GameStateValuesSnapshot::ArgStringVariableValue(int64_t interpreterID, int64_t index) {
  if (base::Result<> own = CheckInterpreter(interpreterID, interpreterID_, "ArgStringVariableValue"); !own) {
    return base::Fail(own.error());
  }
  return OriginalInterpreters().ArgStringVariableValue(interpreterID, index);
}

base::Result<data::UUID> GameStateValuesSnapshot::ArgLocalizedStringVariableValue(int64_t interpreterID,
                                                                                  int64_t index) {
  if (base::Result<> own = CheckInterpreter(interpreterID, interpreterID_, "ArgLocalizedStringVariableValue"); !own) {
    return base::Fail(own.error());
  }
  // Kept apart from ArgNumbers, since the same argument index can be asked for both as a number
  // and as a text id.
  return Capture(s_.ArgLocalizedStrings, index,
                 [&] { return OriginalInterpreters().ArgLocalizedStringVariableValue(interpreterID, index); });
}

base::Result<int64_t> GameStateValuesSnapshot::LocalNumberVariableValue(int64_t interpreterID, int64_t index) {
  if (base::Result<> own = CheckInterpreter(interpreterID, interpreterID_, "LocalNumberVariableValue"); !own) {
    return base::Fail(own.error());
  }
  return Capture(s_.LocalNumbers, index,
                 [&] { return OriginalInterpreters().LocalNumberVariableValue(interpreterID, index); });
}

base::Result<> GameStateValuesSnapshot::EncodeMsgpack(easymsgpack::Writer& writer) const {
  return easymsgpack::WriteAny(writer, s_);
}

base::Result<> GameStateValuesSnapshot::DecodeMsgpack(easymsgpack::Reader& reader) {
  // Read into a local first, so that a refused form leaves the captured values and the live roles
  // as they were.
  Saved read;
  if (base::Result<> result = easymsgpack::ReadStaged(reader, read, Saved{}); !result) return result;
  s_ = std::move(read);
  // The live roles belonged to the replaced values. Until SetOriginal is called again, captured
  // values can be read for interpreter 0, and asking for one not captured stops the program.
  SetOriginal(nullptr, 0);
  return {};
}

}  // namespace picture

EASYMSGPACK_DEFINE_RECORD(picture::GameStateValuesSnapshot::Saved)
