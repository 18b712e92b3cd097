// Argument records of switches and permanent values: set_switch,
// set_self_switch, clear_variables and clear_switches (one record),
// save_permanent, load_permanent. All are read and written generically by
// their fields. set_variable's record is in set_variable_args.h.
#pragma once

#include <string>
#include <vector>

#include "internal/easymsgpack/record_codec.h"
#include "internal/easymsgpack/text.h"

namespace data {

struct CommandArgsSetSwitch {
  int64_t ID = 0;          // the switch, or the variable holding its id, by IDType
  easymsgpack::Text IDType;  // SetSwitchIDType: "ref", "local_ref", "group"; else switch ID itself
  bool Value = false;
  bool Internal = false;  // allows ids of 4096 and above (the interpreter checks)

  friend bool operator==(const CommandArgsSetSwitch&, const CommandArgsSetSwitch&) = default;
};

struct CommandArgsSetSelfSwitch {
  int64_t ID = 0;  // the running event's self switch, 0 to 9
  bool Value = false;

  friend bool operator==(const CommandArgsSetSelfSwitch&, const CommandArgsSetSelfSwitch&) = default;
};

// clear_variables and clear_switches: only the command's name tells them apart.
struct CommandArgsClearVariables {
  easymsgpack::Text Mode;         // ClearVariableMode: "all", "include" or "exclude"
  std::vector<int64_t> Groups;  // switch groups (clear_switches) or variable groups (clear_variables)

  friend bool operator==(const CommandArgsClearVariables&, const CommandArgsClearVariables&) = default;
};

struct CommandArgsSavePermanent {
  int64_t VariableID = 0;
  int64_t PermanentVariableID = 0;

  friend bool operator==(const CommandArgsSavePermanent&, const CommandArgsSavePermanent&) = default;
};

struct CommandArgsLoadPermanent {
  int64_t VariableID = 0;
  int64_t PermanentVariableID = 0;

  friend bool operator==(const CommandArgsLoadPermanent&, const CommandArgsLoadPermanent&) = default;
};

}  // namespace data

// Compiled once, in switch_permanent_args.cpp.
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsSetSwitch);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsSetSelfSwitch);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsClearVariables);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsSavePermanent);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsLoadPermanent);
