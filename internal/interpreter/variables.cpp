#include "internal/interpreter/variables.h"

#include "internal/easymsgpack/decoder.h"
#include "internal/easymsgpack/encoder.h"

namespace interpreter {
namespace {

base::Result<> CheckIndex(int64_t index) {
  if (index < 0 || index >= kMaxVariableIndex) {
    return base::Fail("gamestate: the interpreter variable index (%d) must be in [0, %d)", index, kMaxVariableIndex);
  }
  return {};
}

// The entry of `index`, growing the list to hold it.
template <class T>
base::Result<T*> Grow(std::vector<T>& list, int64_t index) {
  if (base::Result<> checked = CheckIndex(index); !checked) return base::Fail(checked.error());
  const auto i = static_cast<size_t>(index);
  if (list.size() <= i) list.resize(i + 1);
  return &list[i];
}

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
  if (base::Result<> checked = CheckIndex(index); !checked) return base::Fail(checked.error());
  return T();
}

}  // namespace

base::Result<int64_t> InterpreterVariables::NumberValue(int64_t index) { return Read(numbers, index); }

base::Result<> InterpreterVariables::SetNumberValue(int64_t index, int64_t value) {
  base::Result<int64_t*> entry = Grow(numbers, index);
  if (!entry) return base::Fail(entry.error());
  **entry = value;
  return {};
}

base::Result<std::string> InterpreterVariables::StringValue(int64_t index) { return Read(strings, index); }

base::Result<data::UUID> InterpreterVariables::LocalizedStringValue(int64_t index) {
  return Read(localized_strings, index);
}

std::unique_ptr<InterpreterVariables> Clone(const InterpreterVariables* variables) {
  if (variables == nullptr) return nullptr;
  return std::make_unique<InterpreterVariables>(*variables);
}

base::Result<> InterpreterVariables::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("numbers");
  enc.BeginArray();
  for (int64_t number : numbers) enc.EncodeInt64(number);
  enc.EndArray();
  enc.EncodeString("localizedStrings");
  enc.BeginArray();
  for (const data::UUID& id : localized_strings) enc.EncodeString(id.String());
  enc.EndArray();
  enc.EncodeString("strings");
  enc.BeginArray();
  for (const std::string& text : strings) enc.EncodeString(text);
  enc.EndArray();
  enc.EndMap();
  return enc.Flush();
}

base::Result<> InterpreterVariables::DecodeMsgpack(easymsgpack::Reader& reader) {
  InterpreterVariables read;
  easymsgpack::Decoder dec = easymsgpack::NewDecoder(reader);
  const int n = dec.DecodeMapLen();
  for (int i = 0; i < n && !dec.Error(); ++i) {
    const std::string_view key = dec.DecodeStringView();
    if (key == "numbers") {
      const int length = dec.DecodeArrayLen();
      for (int j = 0; j < length && !dec.Error(); ++j) read.numbers.push_back(dec.DecodeInt64());
    } else if (key == "localizedStrings") {
      const int length = dec.DecodeArrayLen();
      for (int j = 0; j < length && !dec.Error(); ++j) {
        const std::string_view text = dec.DecodeStringView();
        if (dec.Error()) break;
        data::UUID id;
        if (!id.UnmarshalText(text)) return base::Fail("gameState: interpreterVariables invalid UUID %s", text);
        read.localized_strings.push_back(id);
      }
    } else if (key == "strings") {
      const int length = dec.DecodeArrayLen();
      for (int j = 0; j < length && !dec.Error(); ++j) read.strings.push_back(dec.DecodeString());
    } else if (dec.Error()) {
      break;
    } else {
      return base::Fail("gamestate: interpreterVariables.DecodeMsgpack failed: invalid key: %s", key);
    }
  }
  if (dec.Error()) return base::Fail("gamestate: interpreterVariables.DecodeMsgpack failed: %w", *dec.Error());
  *this = std::move(read);
  return {};
}

base::Result<> ReturnVariable::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("id");
  enc.EncodeInt64(id);
  enc.EncodeString("idType");
  enc.EncodeString(id_type);
  enc.EndMap();
  return enc.Flush();
}

base::Result<> ReturnVariable::DecodeMsgpack(easymsgpack::Reader& reader) {
  ReturnVariable read;
  easymsgpack::Decoder dec = easymsgpack::NewDecoder(reader);
  const int n = dec.DecodeMapLen();
  for (int i = 0; i < n && !dec.Error(); ++i) {
    const std::string_view key = dec.DecodeStringView();
    if (key == "id") {
      read.id = dec.DecodeInt64();
    } else if (key == "idType") {
      read.id_type = dec.DecodeString();
    } else if (dec.Error()) {
      break;
    } else {
      return base::Fail("gamestate: ReturnVariable.DecodeMsgpack failed: invalid key: %s", key);
    }
  }
  if (dec.Error()) return base::Fail("gamestate: ReturnVariable.DecodeMsgpack failed: %w", *dec.Error());
  *this = std::move(read);
  return {};
}

base::Result<int64_t> Variables::ArgNumberVariableValue(int64_t index) {
  return ReadOf(args.get(), &InterpreterVariables::NumberValue, index);
}
base::Result<std::string> Variables::ArgStringVariableValue(int64_t index) {
  return ReadOf(args.get(), &InterpreterVariables::StringValue, index);
}
base::Result<data::UUID> Variables::ArgUUIDVariableValue(int64_t index) {
  return ReadOf(args.get(), &InterpreterVariables::LocalizedStringValue, index);
}
base::Result<int64_t> Variables::LocalNumberVariableValue(int64_t index) {
  return ReadOf(locals.get(), &InterpreterVariables::NumberValue, index);
}

base::Result<> Variables::SetLocalNumberVariableValue(int64_t index, int64_t value) {
  if (base::Result<> checked = CheckIndex(index); !checked) return checked;
  if (!locals) locals = std::make_unique<InterpreterVariables>();
  return locals->SetNumberValue(index, value);
}

int64_t Variables::ReturnValue(int64_t index) const {
  if (index < 0 || static_cast<uint64_t>(index) >= return_values.size()) return 0;
  return return_values[static_cast<size_t>(index)];
}

}  // namespace interpreter
