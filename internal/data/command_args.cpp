#include "internal/data/command_args.h"

#include "base/fatal.h"
#include "internal/data/command_name.h"

namespace data {

void CommandArgsTable::Add(CommandName name, CommandArgsDecoder decoder) {
  const int index = static_cast<int>(name);
  if (index < 0 || index >= kCommandNameLimit || CommandNameText(name).empty() || CommandHasNoArgs(name)) {
    base::Fatalf("data: no argument record can be registered for command %d", index);
  }
  if (decoders_[index] != nullptr) {
    base::Fatalf("data: argument record registered twice for command: %s", CommandNameText(name));
  }
  decoders_[index] = decoder;
}

CommandArgsDecoder CommandArgsTable::Find(CommandName name) const {
  const int index = static_cast<int>(name);
  if (index < 0 || index >= kCommandNameLimit) return nullptr;
  return decoders_[index];
}

const CommandArgsTable& CommandArgsRegistry() {
  static const CommandArgsTable table = [] {
    CommandArgsTable filled;
#define DATA_REGISTER_COMMAND_FAMILY(family) RegisterCommandFamily<CommandFamily::family>(filled);
    DATA_COMMAND_FAMILIES(DATA_REGISTER_COMMAND_FAMILY)
#undef DATA_REGISTER_COMMAND_FAMILY
    return filled;
  }();
  return table;
}

}  // namespace data
