// The variables of one run of a command list: the argument or local
// variables of an interpreter (numbers, texts and text ids by index) and
// where a called list's return values go. Lists grow on access: reading or
// writing index n of a shorter list first extends it to n + 1 entries, so
// reads change what is saved.
//
// Indices below 0 or from MaxVariableIndex up name no variable: a read or
// a write of one is an error value, which the command passes up (an index
// taken from a variable must not allocate without bound, and a write to it
// must not vanish).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "internal/data/uuid.h"

namespace easymsgpack {
class Reader;
class Writer;
}  // namespace easymsgpack

namespace interpreter {

inline constexpr int64_t MaxVariableIndex = int64_t{1} << 20;

// Whether `index` names an argument or local variable, as every read and
// write of one checks it.
base::Result<> CheckVariableIndex(int64_t index);

class InterpreterVariables {
 public:
  base::Result<int64_t> NumberValue(int64_t index);
  base::Result<> SetNumberValue(int64_t index, int64_t value);
  base::Result<std::string> StringValue(int64_t index);
  base::Result<data::UUID> LocalizedStringValue(int64_t index);

  std::vector<int64_t> Numbers;
  std::vector<std::string> Strings;
  std::vector<data::UUID> LocalizedStrings;

  // {"numbers" (int64 9-byte forms), "localizedStrings" (UUID texts),
  // "strings"}; the table is in variables.cpp.
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);
  static constexpr auto MsgpackFields();

  friend bool operator==(const InterpreterVariables&, const InterpreterVariables&) = default;
};

// A copy of the record; none for none.
std::unique_ptr<InterpreterVariables> Clone(const InterpreterVariables* variables);

// Where return value i of a called list goes: "none" (dropped), "variable"
// (a game variable) or "local_variable" (a local of the caller).
struct ReturnVariable {
  int64_t ID = 0;
  std::string IDType;

  // {"id" (int64 9-byte form), "idType"}; the table is in variables.cpp.
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // An idType that nothing can store into is refused.
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);
  static constexpr auto MsgpackFields();
  base::Result<> CheckIDType();

  friend bool operator==(const ReturnVariable&, const ReturnVariable&) = default;
};

// What an interpreter saves of its variables, with the accessors its
// commands use. Without an argument or locals record, reads of an index that
// names a variable give zero values and create nothing.
struct Variables {
  std::unique_ptr<InterpreterVariables> Args;
  std::unique_ptr<InterpreterVariables> Locals;
  std::vector<ReturnVariable> ReturnVariables;

  base::Result<int64_t> ArgNumberVariableValue(int64_t index);
  base::Result<std::string> ArgStringVariableValue(int64_t index);
  base::Result<data::UUID> ArgUUIDVariableValue(int64_t index);
  base::Result<int64_t> LocalNumberVariableValue(int64_t index);
  // Creates the locals record when there is none.
  base::Result<> SetLocalNumberVariableValue(int64_t index, int64_t value);
};

}  // namespace interpreter
