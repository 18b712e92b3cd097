// Argument records of flow control and calls: memo, if, wait_if, loop,
// group, label, goto, call_event, call_common_event, return, wait. All are
// read and written generically by their fields.
#pragma once

#include <string>
#include <vector>

#include "internal/data/call_event_arg.h"
#include "internal/data/condition.h"
#include "internal/data/value_types.h"
#include "internal/easymsgpack/record_codec.h"
#include "internal/easymsgpack/text.h"

namespace data {

struct CommandArgsMemo {
  easymsgpack::Text Content;  // the note; written to the log (escapes expanded) when Log is set
  bool Log = false;

  friend bool operator==(const CommandArgsMemo&, const CommandArgsMemo&) = default;
};

struct CommandArgsIf {
  std::vector<Condition> Conditions;
  easymsgpack::Text MatchType;  // CompMatchType: "and" (all hold) or "or" (one holds)

  friend bool operator==(const CommandArgsIf&, const CommandArgsIf&) = default;
};

// Waits until the conditions hold.
struct CommandArgsWaitIf {
  std::vector<Condition> Conditions;
  easymsgpack::Text MatchType;  // "and" or "or"

  friend bool operator==(const CommandArgsWaitIf&, const CommandArgsWaitIf&) = default;
};

struct CommandArgsLoop {
  easymsgpack::Text Type;  // LoopType: "range", "table", "infinite", "condition" or "list"
  easymsgpack::Text Name;  // the data table walked by a "table" loop
  data::ValueType StartValueType = ValueTypeConstant;
  int64_t Start = 0;  // first value of a "range" loop
  data::ValueType EndValueType = ValueTypeConstant;
  int64_t End = 0;  // last value of a "range" loop
  bool EndIncluded = false;
  data::ValueType ListIDValueType = ValueTypeConstant;
  int64_t ListID = 0;                     // the list of a "list" loop
  std::vector<Condition> Conditions;  // the test of a "condition" loop
  easymsgpack::Text MatchType;
  easymsgpack::Text CurrentValueType;  // ReturnVariableType: where each round's value goes
  int64_t Current = 0;
  int64_t Delta = 0;  // step of a "range" loop

  friend bool operator==(const CommandArgsLoop&, const CommandArgsLoop&) = default;
};

struct CommandArgsGroup {
  easymsgpack::Text Name;  // the group's label in the editor

  friend bool operator==(const CommandArgsGroup&, const CommandArgsGroup&) = default;
};

struct CommandArgsLabel {
  easymsgpack::Text Name;  // the jump target

  friend bool operator==(const CommandArgsLabel&, const CommandArgsLabel&) = default;
};

struct CommandArgsGoto {
  easymsgpack::Text Label;

  friend bool operator==(const CommandArgsGoto&, const CommandArgsGoto&) = default;
};

struct CommandArgsCallEvent {
  int64_t EventID = 0;
  int64_t PageIndex = 0;
  data::ValueType EventIDValueType = ValueTypeConstant;
  data::ValueType PageIndexValueType = ValueTypeConstant;
  std::vector<CallEventArg> Args;
  std::vector<ReturnVariable> Returns;  // where the returned values go, in order
  easymsgpack::Text CallType;                 // CallType: "blocking_main" (the caller waits) or "nonblocking_new"

  friend bool operator==(const CommandArgsCallEvent&, const CommandArgsCallEvent&) = default;
};

struct CommandArgsCallCommonEvent {
  int64_t EventID = 0;
  std::vector<CallEventArg> Args;
  std::vector<ReturnVariable> Returns;
  easymsgpack::Text CallType;

  friend bool operator==(const CommandArgsCallCommonEvent&, const CommandArgsCallCommonEvent&) = default;
};

struct CommandArgsReturn {
  std::vector<ReturnValue> Values;  // handed back to the caller's Returns, in order

  friend bool operator==(const CommandArgsReturn&, const CommandArgsReturn&) = default;
};

struct CommandArgsWait {
  int64_t Time = 0;  // frames
  data::ValueType TimeValueType = ValueTypeConstant;

  friend bool operator==(const CommandArgsWait&, const CommandArgsWait&) = default;
};

}  // namespace data

// Compiled once, in flow_args.cpp.
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsMemo);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsIf);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsWaitIf);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsLoop);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsGroup);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsLabel);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsGoto);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsCallEvent);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsCallCommonEvent);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsReturn);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsWait);
