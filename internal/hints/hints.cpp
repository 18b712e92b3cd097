/*
 * Keeps one state per hint id in an ordered map. Activation opens the table; reading, pausing and
 * completing then share one setter. That setter ends by making read hints unread again once none
 * is unread.
 */
#include "internal/hints/hints.h"

#include <algorithm>

#include "internal/easymsgpack/codec.h"

namespace hints {

void Hints::Activate(int64_t id) {
  exists_ = true;
  // A missing id is inserted as 0, which is inactive, so it becomes unread below.
  int64_t& state = saved_.States[id];
  if (state == HintStateInactive) state = HintStateActiveUnread;
}

void Hints::SetAndRefresh(int64_t id, HintState state) {
  // Otherwise completing hint 4 in a new game would store that state and block its later
  // activation.
  if (!exists_) return;
  saved_.States[id] = state;
  RefreshActiveHints();
}

void Hints::RefreshActiveHints() {
  const bool anyUnread = std::any_of(saved_.States.begin(), saved_.States.end(),
                                      [](const auto& entry) { return entry.second == HintStateActiveUnread; });
  // With {1: read, 2: unread}, reading 2 leaves none unread, so both turn unread and 1 comes up
  // next.
  if (anyUnread) return;
  for (auto& [id, state] : saved_.States) {
    if (state == HintStateActiveRead) state = HintStateActiveUnread;
  }
}

int64_t Hints::ActiveHintID() const {
  for (const auto& [id, state] : saved_.States) {
    if (state == HintStateActiveUnread) return id;
  }
  return -1;
}

int64_t Hints::ActiveHintCount() const {
  return std::count_if(saved_.States.begin(), saved_.States.end(), [](const auto& entry) {
    return entry.second == HintStateActiveUnread || entry.second == HintStateActiveRead;
  });
}

int64_t Hints::State(int64_t id) const {
  const auto found = saved_.States.find(id);
  return found == saved_.States.end() ? HintStateInactive : found->second;
}

// Nil leaves the states as they are; other keys are skipped.
constexpr auto Hints::Saved::MsgpackFields() {
  return easymsgpack::Record<Saved>(
             "Hints", easymsgpack::Field("states", &Saved::States, easymsgpack::NilKeeps).NothingToCheck())
      .ReadFailures("hints: %s.DecodeMsgpack failed: %w");
}

base::Result<> Hints::EncodeMsgpack(easymsgpack::Writer& writer) const {
  return easymsgpack::WriteSaved(writer, saved_);
}

base::Result<> Hints::DecodeMsgpack(easymsgpack::Reader& reader) {
  // Returning before the flag is set leaves a new game without a table after a failed read.
  if (base::Result<> read = easymsgpack::ReadSaved(reader, saved_); !read) return read;
  exists_ = true;
  return {};
}

}  // namespace hints
