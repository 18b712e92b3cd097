// Data tables, inventory items and item combinations as the project holds
// them (game keys "tables", "items", "combines"). The lookups on them are
// members of Game (project.h).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "internal/data/command.h"
#include "internal/data/uuid.h"
#include "internal/easymsgpack/record_codec.h"
#include "internal/easymsgpack/value.h"

namespace data {

// "int", "string" or "uuid" (a text id in its 36-character form); other
// texts are passed on as they are.
using TableValueType = std::string;

// A named list of records with free attributes; every record carries an
// "id" attribute holding a number. Values stay as the reader produced them.
struct Table {
  std::string Name;
  std::map<std::string, TableValueType, std::less<>> Schema;
  std::vector<std::map<std::string, easymsgpack::Value, std::less<>>> Records;
};

struct Item {
  int64_t ID = 0;
  int64_t Group = 0;  // the inventory group it is shown in
  UUID Name;      // text id of the name
  std::string Icon;
  CommandList Commands;  // run when the item is used
};

// "combine" works in both orders; any other text only as listed.
using CombineType = std::string;

// What happens when the held item Item1 is used on Item2.
struct Combine {
  int64_t ID = 0;
  int64_t Item1 = 0;
  int64_t Item2 = 0;
  CombineType Type;
  CommandList Commands;
};

}  // namespace data

// Compiled once, in table.cpp.
EASYMSGPACK_EXTERN_RECORD(data::Table);
EASYMSGPACK_EXTERN_RECORD(data::Item);
EASYMSGPACK_EXTERN_RECORD(data::Combine);
