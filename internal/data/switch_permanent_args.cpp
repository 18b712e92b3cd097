/*
 * Ties each argument record of the switch and permanent-value commands to the text keys its
 * members are stored under, by pairing every key with a member pointer. The MsgpackFields
 * overloads differ in their RecordTag parameter, so the tag's type picks the field list. They
 * stand in the records' own namespace, ahead of the global-scope lines that define the codecs.
 */
#include "internal/data/switch_permanent_args.h"

#include "internal/data/command_family.h"
#include "internal/easymsgpack/codec.h"

DATA_DEFINE_COMMAND_FAMILY(SwitchPermanent);

namespace data {

// The key texts are the stored form. Renaming a member changes just the pointer here, while
// changing a key changes the data that can be read and written.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsSetSwitch>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsSetSwitch>(
      "CommandArgsSetSwitch", Field("id", &CommandArgsSetSwitch::ID), Field("idType", &CommandArgsSetSwitch::IDType),
      Field("value", &CommandArgsSetSwitch::Value), Field("internal", &CommandArgsSetSwitch::Internal));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsSetSelfSwitch>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsSetSelfSwitch>("CommandArgsSetSelfSwitch",
                                                       Field("id", &CommandArgsSetSelfSwitch::ID),
                                                       Field("value", &CommandArgsSetSelfSwitch::Value));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsClearVariables>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsClearVariables>("CommandArgsClearVariables",
                                                        Field("mode", &CommandArgsClearVariables::Mode),
                                                        Field("groups", &CommandArgsClearVariables::Groups));
}

// The keys equal those of CommandArgsLoadPermanent, so stored fields alone do not tell the two
// apart; the record type does.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsSavePermanent>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsSavePermanent>(
      "CommandArgsSavePermanent", Field("variableId", &CommandArgsSavePermanent::VariableID),
      Field("permanentVariableId", &CommandArgsSavePermanent::PermanentVariableID));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsLoadPermanent>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsLoadPermanent>(
      "CommandArgsLoadPermanent", Field("variableId", &CommandArgsLoadPermanent::VariableID),
      Field("permanentVariableId", &CommandArgsLoadPermanent::PermanentVariableID));
}

}  // namespace data

// Each line here has an EASYMSGPACK_EXTERN_RECORD partner in the header, so a new record goes in
// both places.
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsSetSwitch);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsSetSelfSwitch);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsClearVariables);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsSavePermanent);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsLoadPermanent);
