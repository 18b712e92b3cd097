// Switches, self switches and number variables: tables that grow on read.
#include "internal/variables/variables.h"

#include "base/format.h"

namespace variables {

namespace {

// Ids are checked on every read and write; the failure is made apart.
bool InRange(int64_t id) { return id >= 0 && id < MaxID; }

[[gnu::noinline]] std::unexpected<base::Error> OutOfRange(std::string_view what, int64_t id) {
  return base::Fail("variables: the %s ID (%d) must be in [0, %d)", what, id, MaxID);
}

// The table grown to hold `id` (with zero entries).
template <class Table>
typename Table::reference Grown(Table& table, int64_t id) {
  // Callers run InRange first, so the cast and the + 1 cannot wrap. Reading id 7 of an empty table
  // makes needed 8; a later id 2 needs 3 and leaves the size alone, as the table never shrinks
  // here. The returned reference holds only until the next resize.
  const auto needed = static_cast<size_t>(id) + 1;
  if (table.size() < needed) table.resize(needed);
  return table[static_cast<size_t>(id)];
}

// The underscores keep the numbers apart: without them (1, 23, 4) and (12, 3, 4) would both give
// "1234". Reads and writes must build the same key.
std::string SelfSwitchKey(int64_t mapID, int64_t roomID, int64_t eventID) {
  return base::Sprintf("%d_%d_%d", mapID, roomID, eventID);
}

}  // namespace

base::Result<> CheckVariableID(int64_t id) {
  if (!InRange(id)) return OutOfRange("variable", id);
  return {};
}

base::Result<> CheckSwitchID(int64_t id) {
  if (!InRange(id)) return OutOfRange("switch", id);
  return {};
}

base::Result<> CheckSelfSwitchID(int64_t id) {
  if (id < 0 || id >= SelfSwitchCount) {
    return base::Fail("variables: the self switch ID (%d) must be in [0, %d)", id, SelfSwitchCount);
  }
  return {};
}

base::Result<bool> Variables::SwitchValue(int64_t id) {
  if (!InRange(id)) [[unlikely]] return OutOfRange("switch", id);
  // For switches Grown gives the proxy of vector<bool>; the cast reads the bit out as a plain
  // bool.
  return static_cast<bool>(Grown(saved_.Switches, id));
}

base::Result<> Variables::SetSwitchValue(int64_t id, bool value) {
  if (!InRange(id)) [[unlikely]] return OutOfRange("switch", id);
  Grown(saved_.Switches, id) = value;
  return {};
}

base::Result<int64_t> Variables::VariableValue(int64_t id) {
  if (!InRange(id)) [[unlikely]] return OutOfRange("variable", id);
  return Grown(saved_.Variables, id);
}

base::Result<> Variables::SetVariableValue(int64_t id, int64_t value) {
  if (!InRange(id)) [[unlikely]] return OutOfRange("variable", id);
  Grown(saved_.Variables, id) = value;
  return {};
}

base::Result<bool> Variables::SelfSwitchValue(int64_t mapID, int64_t roomID, int64_t eventID, int64_t id) {
  // A refused id returns before the map is touched, so it leaves no entry behind.
  if (base::Result<> ok = CheckSelfSwitchID(id); !ok) return base::Fail(ok.error());
  // A new key gets ten false flags; an entry already there is left as it is, even a shorter one.
  const auto [entry, created] =
      saved_.SelfSwitches.try_emplace(SelfSwitchKey(mapID, roomID, eventID), static_cast<size_t>(SelfSwitchCount));
  const std::vector<bool>& flags = entry->second;
  return static_cast<size_t>(id) < flags.size() && flags[static_cast<size_t>(id)];
}

base::Result<> Variables::SetSelfSwitchValue(int64_t mapID, int64_t roomID, int64_t eventID, int64_t id,
                                             bool value) {
  if (base::Result<> ok = CheckSelfSwitchID(id); !ok) return ok;
  // For a new event this makes an empty vector, which the resize below fills with false flags. The
  // resize also keeps the flags of a short entry, and it must come before the indexed write.
  std::vector<bool>& flags = saved_.SelfSwitches[SelfSwitchKey(mapID, roomID, eventID)];
  if (flags.size() < static_cast<size_t>(SelfSwitchCount)) flags.resize(static_cast<size_t>(SelfSwitchCount));
  flags[static_cast<size_t>(id)] = value;
  return {};
}

}  // namespace variables
