/*
 * Stores numbers, texts and text ids in lists addressed by index, and turns them and the targets
 * of return values into msgpack and back. An access to a record passes CheckVariableIndex inside
 * Grow, which extends the list before handing out the entry. The accessors of Variables go through
 * ReadOf, which answers for a missing record without creating one. Saving and loading are driven
 * by the MsgpackFields tables; loading fills a separate record first, so a read that fails leaves
 * the target as it was.
 */
#include "internal/interpreter/variables.h"

#include "internal/easymsgpack/codec.h"

namespace interpreter {

// The upper bound is exclusive: 1048575 is the last index that passes and 1048576 fails. Callers
// rely on this check to bound the memory that one access can allocate.
base::Result<> CheckVariableIndex(int64_t index) {
  if (index < 0 || index >= MaxVariableIndex) {
    return base::Fail("gamestate: the interpreter variable index (%d) must be in [0, %d)", index, MaxVariableIndex);
  }
  return {};
}

namespace {

// The entry of `index`, growing the list to hold it.
template <class T>
base::Result<T*> Grow(std::vector<T>& list, int64_t index) {
  // The check has to come before the cast: -1 as a size_t is the largest value, and i + 1 would
  // wrap around to 0.
  if (base::Result<> checked = CheckVariableIndex(index); !checked) return base::Fail(checked.error());
  const auto i = static_cast<size_t>(index);
  // New entries are value-initialized, so numbers start at 0 and texts empty. With {3, 4} and
  // index 5 the list becomes {3, 4, 0, 0, 0, 0}. A longer list is never shortened. The returned
  // pointer is good only until the list grows again, so callers use it at once.
  if (list.size() <= i) list.resize(i + 1);
  return &list[i];
}

// Hands back a copy of the entry, so the result outlives later growth. The list is not const
// because the read itself may extend it.
template <class T>
base::Result<T> Read(std::vector<T>& list, int64_t index) {
  base::Result<T*> entry = Grow(list, index);
  if (!entry) return base::Fail(entry.error());
  return **entry;
}

// A read of a record that may be missing: the zero value then.
template <class T>
base::Result<T> ReadOf(InterpreterVariables* record, base::Result<T> (InterpreterVariables::*read)(int64_t),
                       int64_t index) {
  if (record != nullptr) return (record->*read)(index);
  // The index is checked here too, so a bad index gives the same error whether or not the record
  // exists.
  if (base::Result<> checked = CheckVariableIndex(index); !checked) return base::Fail(checked.error());
  return T();
}

}  // namespace

base::Result<int64_t> InterpreterVariables::NumberValue(int64_t index) { return Read(Numbers, index); }

// A bad index fails inside Grow before the list is touched, so a refused write changes neither
// size nor values.
base::Result<> InterpreterVariables::SetNumberValue(int64_t index, int64_t value) {
  base::Result<int64_t*> entry = Grow(Numbers, index);
  if (!entry) return base::Fail(entry.error());
  **entry = value;
  return {};
}

base::Result<std::string> InterpreterVariables::StringValue(int64_t index) { return Read(Strings, index); }

base::Result<data::UUID> InterpreterVariables::LocalizedStringValue(int64_t index) {
  return Read(LocalizedStrings, index);
}

std::unique_ptr<InterpreterVariables> Clone(const InterpreterVariables* variables) {
  if (variables == nullptr) return nullptr;
  // The copy constructor copies the three vectors, so a later write to either record does not show
  // in the other.
  return std::make_unique<InterpreterVariables>(*variables);
}

// The three lists of the saved forms: numbers in the nine-byte form, text ids
// as their texts. Read element by element with the reader's failures as
// they are; nil reads as an empty list.
struct VariableListForm {
  static base::Result<> Read(easymsgpack::Reader& reader, std::vector<int64_t>& out) {
    return ReadList(reader, out, [&reader] { return reader.ReadInt64(); });
  }
  static base::Result<> Read(easymsgpack::Reader& reader, std::vector<std::string>& out) {
    // ReadString yields a view that does not own its characters; the copy into a std::string lets
    // the element outlive it.
    return ReadList(reader, out, [&reader]() -> base::Result<std::string> {
      base::Result<std::string_view> text = reader.ReadString();
      if (!text) return base::Fail(text.error());
      return std::string(*text);
    });
  }
  static base::Result<> Write(easymsgpack::Writer& writer, const std::vector<int64_t>& numbers) {
    // A msgpack array has no end mark, so the count in the header must equal the number of
    // elements written after it.
    writer.WriteArrayHeader(numbers.size());
    for (const int64_t number : numbers) writer.WriteInt64(number);
    return {};
  }
  static base::Result<> Write(easymsgpack::Writer& writer, const std::vector<std::string>& texts) {
    writer.WriteArrayHeader(texts.size());
    for (const std::string& text : texts) writer.WriteString(text);
    return {};
  }
  // Ids have a Write but no matching Read in this form: InterpreterVariablesReading reads them as
  // texts and parses them afterwards.
  static base::Result<> Write(easymsgpack::Writer& writer, const std::vector<data::UUID>& ids) {
    writer.WriteArrayHeader(ids.size());
    for (const data::UUID& id : ids) writer.WriteString(id.String());
    return {};
  }

  template <class T, class ReadElement>
  static base::Result<> ReadList(easymsgpack::Reader& reader, std::vector<T>& out, ReadElement read) {
    base::Result<int64_t> length = reader.ReadArrayLen();
    if (!length) return base::Fail(length.error());
    // Cleared only once the length was read, so earlier contents never mix with the new ones, and
    // a length of 0 leaves an empty list. Nothing is reserved from the length, so the list grows
    // only with elements that were really read.
    out.clear();
    for (int64_t i = 0; i < *length; ++i) {
      base::Result<T> element = read();
      if (!element) return base::Fail(element.error());
      out.push_back(*std::move(element));
    }
    return {};
  }
};

// The reader's record: the text ids are read as texts, then parsed.
struct InterpreterVariablesReading : InterpreterVariables {
  std::vector<std::string> LocalizedStringTexts;

  // Runs after the texts are read. An id that fails to parse stops the loop with the ids before it
  // already stored, which is harmless to the caller's record because this one is only the reading
  // copy.
  base::Result<> ParseLocalizedStrings() {
    LocalizedStrings.clear();
    for (const std::string& text : LocalizedStringTexts) {
      data::UUID id;
      if (!id.UnmarshalText(text)) return base::Fail("gameState: interpreterVariables invalid UUID %s", text);
      LocalizedStrings.push_back(id);
    }
    return {};
  }

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    using Reading = InterpreterVariablesReading;
    // The key "localizedStrings" fills the texts here, and the hook then fills LocalizedStrings,
    // which has no key of its own. The keys must match those of the table used for writing:
    // StrictKeys refuses others, so renaming one in a single table would make saved data
    // unreadable.
    return easymsgpack::Record<Reading>(
               "interpreterVariables",
               Field("numbers", &InterpreterVariables::Numbers, VariableListForm()).NothingToCheck(),
               Field("localizedStrings", &Reading::LocalizedStringTexts, VariableListForm())
                   .NothingToCheck()
                   .AfterRead<&Reading::ParseLocalizedStrings>(),
               Field("strings", &InterpreterVariables::Strings, VariableListForm()).NothingToCheck(),
               easymsgpack::Computed(&InterpreterVariables::LocalizedStrings))
        .StrictKeys("gamestate: %s.DecodeMsgpack failed: invalid key: %s")
        .ReadFailures("gamestate: %s.DecodeMsgpack failed: %w");
  }
};

constexpr auto InterpreterVariables::MsgpackFields() {
  using easymsgpack::Field;
  return easymsgpack::Record<InterpreterVariables>(
      "interpreterVariables", Field("numbers", &InterpreterVariables::Numbers, VariableListForm()).NothingToCheck(),
      Field("localizedStrings", &InterpreterVariables::LocalizedStrings, VariableListForm()).NothingToCheck(),
      Field("strings", &InterpreterVariables::Strings, VariableListForm()).NothingToCheck());
}

base::Result<> InterpreterVariables::EncodeMsgpack(easymsgpack::Writer& writer) const {
  return easymsgpack::WriteSaved(writer, *this);
}

// A missing list is empty; a key of another name ends the read.
base::Result<> InterpreterVariables::DecodeMsgpack(easymsgpack::Reader& reader) {
  // The fresh reading record receives the data, and *this changes only on success: a target with
  // Numbers {1} still holds {1} after a bad UUID.
  return easymsgpack::ReadSaved(reader, *this, InterpreterVariablesReading{});
}

constexpr auto ReturnVariable::MsgpackFields() {
  using easymsgpack::Field;
  // CheckIDType is attached to the whole record and not to the "idType" field, so a map that has
  // only "id" is refused as well.
  return easymsgpack::Record<ReturnVariable>("ReturnVariable",
                                             Field("id", &ReturnVariable::ID, easymsgpack::kInt64Form).NothingToCheck(),
                                             Field("idType", &ReturnVariable::IDType).NothingToCheck())
      .StrictKeys("gamestate: %s.DecodeMsgpack failed: invalid key: %s")
      .ReadFailures("gamestate: %s.DecodeMsgpack failed: %w")
      .AfterRead<&ReturnVariable::CheckIDType>();
}

// The types the sub-interpreter's end can store into
// (world::SetValueByReturnVariableType).
base::Result<> ReturnVariable::CheckIDType() {
  // The match is exact, including case. A new kind of target must be added here as well as where
  // return values are stored, or saved data that uses it will not load.
  if (IDType == "none" || IDType == "variable" || IDType == "local_variable") return {};
  return base::Fail("gamestate: ReturnVariable.DecodeMsgpack failed: idType: unknown type %q", IDType);
}

base::Result<> ReturnVariable::EncodeMsgpack(easymsgpack::Writer& writer) const {
  return easymsgpack::WriteSaved(writer, *this);
}

base::Result<> ReturnVariable::DecodeMsgpack(easymsgpack::Reader& reader) {
  return easymsgpack::ReadSaved(reader, *this, ReturnVariable{});
}

base::Result<int64_t> Variables::ArgNumberVariableValue(int64_t index) {
  return ReadOf(Args.get(), &InterpreterVariables::NumberValue, index);
}
base::Result<std::string> Variables::ArgStringVariableValue(int64_t index) {
  return ReadOf(Args.get(), &InterpreterVariables::StringValue, index);
}
base::Result<data::UUID> Variables::ArgUUIDVariableValue(int64_t index) {
  return ReadOf(Args.get(), &InterpreterVariables::LocalizedStringValue, index);
}
base::Result<int64_t> Variables::LocalNumberVariableValue(int64_t index) {
  return ReadOf(Locals.get(), &InterpreterVariables::NumberValue, index);
}

base::Result<> Variables::SetLocalNumberVariableValue(int64_t index, int64_t value) {
  // Checked before the record is created; otherwise a refused write would leave an empty locals
  // record behind, and later reads would grow it.
  if (base::Result<> checked = CheckVariableIndex(index); !checked) return checked;
  if (!Locals) Locals = std::make_unique<InterpreterVariables>();
  return Locals->SetNumberValue(index, value);
}

}  // namespace interpreter
