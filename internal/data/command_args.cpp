/*
 * Keeps two lookup tables: record operations by small number, and argument decoders by command
 * name. The first grows under a lock as types register; the second is filled whole on first use
 * and is const afterwards, so lookups in it take no lock.
 */
#include "internal/data/command_args.h"

#include <mutex>

#include "base/fatal.h"
#include "internal/data/command_name.h"

namespace data {

namespace detail {
const CommandArgsOps* commandArgsOps[256] = {};
}  // namespace detail

uint8_t RegisterCommandArgsOps(const CommandArgsOps* ops) {
  static std::mutex mutex;
  static int registered = 0;
  const std::lock_guard<std::mutex> lock(mutex);
  // Numbers 0 to 255 fill the array and fit the returned byte; a 257th type stops here, before the
  // write.
  if (registered == 256) base::Fatal("data: more than 256 argument record types");
  detail::commandArgsOps[registered] = ops;
  return static_cast<uint8_t>(registered++);
}

void CommandArgsTable::Add(CommandName name, CommandArgsDecoder decoder) {
  const int index = static_cast<int>(name);
  // The range test comes first, as the number later indexes decoders_.
  if (index < 0 || index >= CommandNameLimit || CommandNameText(name).empty() || CommandHasNoArgs(name)) {
    base::Fatalf("data: no argument record can be registered for command %d", index);
  }
  if (decoders_[index] != nullptr) {
    base::Fatalf("data: argument record registered twice for command: %s", CommandNameText(name));
  }
  decoders_[index] = decoder;
}

CommandArgsDecoder CommandArgsTable::Find(CommandName name) const {
  const int index = static_cast<int>(name);
  if (index < 0 || index >= CommandNameLimit) return nullptr;
  // Slots start null, so an unregistered name in range gives null too.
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
