// Argument records of switches and permanent values: set_switch,
// set_self_switch, clear_variables and clear_switches (one record),
// save_permanent, load_permanent. All are read and written generically by
// their fields. set_variable's record is in set_variable_args.h.
#pragma once

#include <string>
#include <vector>

#include "internal/easymsgpack/codec.h"

namespace data {

struct CommandArgsSetSwitch {
  int64_t ID = 0;          // the switch, or the variable holding its id, by IDType
  easymsgpack::Text IDType;  // SetSwitchIDType: "ref", "local_ref", "group"; else switch ID itself
  bool Value = false;
  bool Internal = false;  // allows ids of 4096 and above (the interpreter checks)

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsSetSwitch>(
        "CommandArgsSetSwitch", Field("id", &CommandArgsSetSwitch::ID), Field("idType", &CommandArgsSetSwitch::IDType),
        Field("value", &CommandArgsSetSwitch::Value), Field("internal", &CommandArgsSetSwitch::Internal));
  }
  friend bool operator==(const CommandArgsSetSwitch&, const CommandArgsSetSwitch&) = default;
};

struct CommandArgsSetSelfSwitch {
  int64_t ID = 0;  // the running event's self switch, 0 to 9
  bool Value = false;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsSetSelfSwitch>("CommandArgsSetSelfSwitch",
                                                         Field("id", &CommandArgsSetSelfSwitch::ID),
                                                         Field("value", &CommandArgsSetSelfSwitch::Value));
  }
  friend bool operator==(const CommandArgsSetSelfSwitch&, const CommandArgsSetSelfSwitch&) = default;
};

// clear_variables and clear_switches: only the command's name tells them apart.
struct CommandArgsClearVariables {
  easymsgpack::Text Mode;         // ClearVariableMode: "all", "include" or "exclude"
  std::vector<int64_t> Groups;  // switch groups (clear_switches) or variable groups (clear_variables)

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsClearVariables>("CommandArgsClearVariables",
                                                          Field("mode", &CommandArgsClearVariables::Mode),
                                                          Field("groups", &CommandArgsClearVariables::Groups));
  }
  friend bool operator==(const CommandArgsClearVariables&, const CommandArgsClearVariables&) = default;
};

struct CommandArgsSavePermanent {
  int64_t VariableID = 0;
  int64_t PermanentVariableID = 0;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsSavePermanent>(
        "CommandArgsSavePermanent", Field("variableId", &CommandArgsSavePermanent::VariableID),
        Field("permanentVariableId", &CommandArgsSavePermanent::PermanentVariableID));
  }
  friend bool operator==(const CommandArgsSavePermanent&, const CommandArgsSavePermanent&) = default;
};

struct CommandArgsLoadPermanent {
  int64_t VariableID = 0;
  int64_t PermanentVariableID = 0;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsLoadPermanent>(
        "CommandArgsLoadPermanent", Field("variableId", &CommandArgsLoadPermanent::VariableID),
        Field("permanentVariableId", &CommandArgsLoadPermanent::PermanentVariableID));
  }
  friend bool operator==(const CommandArgsLoadPermanent&, const CommandArgsLoadPermanent&) = default;
};

}  // namespace data

// Compiled once, in switch_permanent_args.cpp.
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsSetSwitch);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsSetSelfSwitch);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsClearVariables);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsSavePermanent);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsLoadPermanent);
