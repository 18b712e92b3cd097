// Value sources of command arguments and the small records that many
// argument records embed.
//
// ValueType says where an integer argument comes from (the number itself, or
// the id of a global, argument or local variable holding it); FileValueType
// where a file or asset name comes from (the name, a data-table cell, or a
// string argument). Both are written by name.
#pragma once

#include <string>

#include "internal/easymsgpack/enum_names.h"
#include "internal/easymsgpack/record_codec.h"

namespace data {

enum ValueType : int {
  ValueTypeConstant = 0,
  ValueTypeVariable = 1,
  ValueTypeArgVariable = 2,
  ValueTypeLocalVariable = 3,
};
constexpr auto MsgpackEnumNames(ValueType) {
  return easymsgpack::Names<ValueType>({{ValueTypeConstant, "constant"},
                                        {ValueTypeVariable, "variable"},
                                        {ValueTypeArgVariable, "arg_variable"},
                                        {ValueTypeLocalVariable, "local_variable"},
                                        {ValueTypeConstant, ""}},
                                       "data: unexpected value type name: %q", "data: unexpected value type name: %d");
}

enum FileValueType : int {
  FileValueTypeConstant = 0,
  FileValueTypeTable = 1,
  FileValueTypeArgVariable = 2,
};
constexpr auto MsgpackEnumNames(FileValueType) {
  return easymsgpack::Names<FileValueType>({{FileValueTypeConstant, "constant"},
                                            {FileValueTypeTable, "table"},
                                            {FileValueTypeArgVariable, "arg_variable"},
                                            {FileValueTypeConstant, ""}},
                                           "data: unexpected FileValueType: %q", "data: unexpected FileValueType: %d");
}

// A cell of a project data table: attribute Attr of the record whose id ID
// gives by Type.
struct TableValueArgs {
  ValueType Type = ValueTypeConstant;
  std::string Name;
  int64_t ID = 0;
  std::string Attr;

  friend bool operator==(const TableValueArgs&, const TableValueArgs&) = default;
};

// Where a returned value is stored: IDType "none", "variable" or
// "local_variable" (the ReturnVariableType texts), ID the variable.
struct ReturnVariable {
  std::string IDType;
  int64_t ID = 0;

  friend bool operator==(const ReturnVariable&, const ReturnVariable&) = default;
};

// A value handed back by the return command.
struct ReturnValue {
  data::ValueType ValueType = ValueTypeConstant;
  int64_t Value = 0;

  friend bool operator==(const ReturnValue&, const ReturnValue&) = default;
};

}  // namespace data

// Compiled once, in value_types.cpp.
EASYMSGPACK_EXTERN_RECORD(data::TableValueArgs);
EASYMSGPACK_EXTERN_RECORD(data::ReturnVariable);
EASYMSGPACK_EXTERN_RECORD(data::ReturnValue);
