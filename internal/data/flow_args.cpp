/*
 * Lists the wire keys of the flow commands' arguments, from memos, conditions and loops to calls,
 * returns and waits. Each MsgpackFields overload pairs the keys of one record with its members,
 * and the macros at the end name each of these records once. There is no reading or writing logic
 * here: the lists are all that a record states about its form. A new record needs both its
 * overload and its macro line.
 */
#include "internal/data/flow_args.h"

#include "internal/data/command_family.h"
#include "internal/easymsgpack/codec.h"

DATA_DEFINE_COMMAND_FAMILY(Flow);

namespace data {

// The tag parameter is unnamed because only its type matters: it selects the overload. As the
// tag's template argument is a type of namespace data, argument-dependent lookup finds these
// overloads from outside, so they must stay in that namespace.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsMemo>) {
  using easymsgpack::Field;
  // The quoted keys are the data format and must match stored data letter for letter, while the
  // members can be renamed freely.
  return easymsgpack::Record<CommandArgsMemo>("CommandArgsMemo", Field("content", &CommandArgsMemo::Content),
                                              Field("log", &CommandArgsMemo::Log));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsIf>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsIf>("CommandArgsIf", Field("conditions", &CommandArgsIf::Conditions),
                                            Field("matchType", &CommandArgsIf::MatchType));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsWaitIf>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsWaitIf>("CommandArgsWaitIf",
                                                Field("conditions", &CommandArgsWaitIf::Conditions),
                                                Field("matchType", &CommandArgsWaitIf::MatchType));
}

// All kinds of loop share this one flat record. Nothing in the list ties a key to a value of
// "type", so choosing the members that matter is left to the code that uses the record. The start,
// end, list id and current value each have a key for their value type beside them; "delta" has
// none.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsLoop>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsLoop>(
      "CommandArgsLoop", Field("type", &CommandArgsLoop::Type), Field("name", &CommandArgsLoop::Name),
      Field("startValueType", &CommandArgsLoop::StartValueType), Field("start", &CommandArgsLoop::Start),
      Field("endValueType", &CommandArgsLoop::EndValueType), Field("end", &CommandArgsLoop::End),
      Field("endIncluded", &CommandArgsLoop::EndIncluded),
      Field("listIdValueType", &CommandArgsLoop::ListIDValueType), Field("listId", &CommandArgsLoop::ListID),
      Field("conditions", &CommandArgsLoop::Conditions), Field("matchType", &CommandArgsLoop::MatchType),
      Field("currentValueType", &CommandArgsLoop::CurrentValueType), Field("current", &CommandArgsLoop::Current),
      Field("delta", &CommandArgsLoop::Delta));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsGroup>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsGroup>("CommandArgsGroup", Field("name", &CommandArgsGroup::Name));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsLabel>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsLabel>("CommandArgsLabel", Field("name", &CommandArgsLabel::Name));
}

// The key is "label" here, while the label command holds its own text under "name".
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsGoto>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsGoto>("CommandArgsGoto", Field("label", &CommandArgsGoto::Label));
}

// The event id and the page index each have their own value type.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsCallEvent>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsCallEvent>(
      "CommandArgsCallEvent", Field("eventId", &CommandArgsCallEvent::EventID),
      Field("pageIndex", &CommandArgsCallEvent::PageIndex),
      Field("eventIdValueType", &CommandArgsCallEvent::EventIDValueType),
      Field("pageIndexValueType", &CommandArgsCallEvent::PageIndexValueType),
      Field("args", &CommandArgsCallEvent::Args), Field("returns", &CommandArgsCallEvent::Returns),
      Field("callType", &CommandArgsCallEvent::CallType));
}

// Unlike CommandArgsCallEvent, this has no page index and no value type for the event id.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsCallCommonEvent>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsCallCommonEvent>(
      "CommandArgsCallCommonEvent", Field("eventId", &CommandArgsCallCommonEvent::EventID),
      Field("args", &CommandArgsCallCommonEvent::Args), Field("returns", &CommandArgsCallCommonEvent::Returns),
      Field("callType", &CommandArgsCallCommonEvent::CallType));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsReturn>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsReturn>("CommandArgsReturn", Field("values", &CommandArgsReturn::Values));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsWait>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsWait>("CommandArgsWait", Field("time", &CommandArgsWait::Time),
                                              Field("timeValueType", &CommandArgsWait::TimeValueType));
}

}  // namespace data

// These stand outside namespace data, so the records are named in full, and after the overloads
// that describe them.
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsMemo);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsIf);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsWaitIf);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsLoop);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsGroup);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsLabel);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsGoto);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsCallEvent);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsCallCommonEvent);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsReturn);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsWait);
